list(APPEND APP_SOURCES
  account/ServerCredentials.h account/ServerCredentials.cpp
  account/SecretStore.h account/SecretStore.cpp
  account/CredentialsStore.h account/CredentialsStore.cpp
)
