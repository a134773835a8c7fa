list(APPEND APP_SOURCES
  text/JsRegex.h text/JsRegex.cpp
  text/TitleText.h text/TitleText.cpp
  text/QualityTags.h text/QualityTags.cpp
  text/TitleSearch.h text/TitleSearch.cpp
  text/TitleDetails.h text/TitleDetails.cpp
  text/Metadata.h text/Metadata.cpp
)
