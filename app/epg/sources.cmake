# The whole programme guide of an account: what every live channel shows over several days, read from
# the provider's XMLTV guide into a cache on disk.
list(APPEND APP_SOURCES
  epg/ProgrammeGuide.h
  epg/AccountGuide.h epg/AccountGuide.cpp
)
