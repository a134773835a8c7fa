list(APPEND APP_SOURCES
  home/HomeRules.h home/HomeRules.cpp
  home/StreamingProviders.h home/StreamingProviders.cpp
  home/HomeModels.h home/HomeModels.cpp
  home/HomeController.h home/HomeController.cpp
  home/ProviderPageController.h home/ProviderPageController.cpp
)
list(APPEND APP_QML_FILES
  home/HomePage.qml
  home/HomeSection.qml
  home/HeroBanner.qml
  home/HeroFact.qml
  home/ContinueCard.qml
  home/RankedCard.qml
  home/StreamingChoiceRow.qml
  home/ProviderPage.qml
)
