list(APPEND APP_SOURCES
  account/SecretStore.h account/SecretStore.cpp
  account/CredentialsStore.h account/CredentialsStore.cpp
)
list(APPEND APP_SOURCES
  account/AppScope.h account/AppScope.cpp
  account/AccountPanelController.h account/AccountPanelController.cpp
  account/ServerAddressModel.h account/ServerAddressModel.cpp
  account/ServerPanelController.h account/ServerPanelController.cpp
)
list(APPEND APP_QML_FILES
  account/AccountPanel.qml
  account/ServerPanel.qml
  account/LoginScreen.qml
)
list(APPEND APP_SOURCES
  account/DeviceIdentity.h account/DeviceIdentity.cpp
  account/SignIn.h account/SignIn.cpp
  account/OwnServerSignIn.h account/OwnServerSignIn.cpp
  account/LoginController.h account/LoginController.cpp
)
