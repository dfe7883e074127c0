# The Debian package: pelagrin_<version>_<arch>.deb, made by cpack -G DEB in the build
# folder. The libraries it links come from dpkg-shlibdeps; what it loads at run time
# (QML modules, Qt plug-ins) is listed by hand below.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelagrin)
set(CPACK_PACKAGE_VENDOR "Corvane Inc.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PELAGRIN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "field data logger for ship-based seabird surveys")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PELAGRIN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description (cpack puts the summary above it and indents each line).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pelagrin records seabird and marine-mammal sightings on ship-based surveys:
observers key each sighting with single hotkeys, every record is stamped with
the position from an NMEA receiver (serial, UDP or TCP), the date and the time,
and is stored in a local SQLite database with the survey conditions. An
offline map shows the track and the sightings.

The package also holds PelagrinPrep, which downloads map tiles before a
cruise, and the command-line tools pelagrin-data (exports, imports, ESAS and
GIS files, checks), tilepkg (checks tile packages and MBTiles basemaps) and
nmea-replay (plays NMEA sentences to test a GPS set-up).")

# Loaded by the views and by Qt at run time, so invisible to dpkg-shlibdeps.
set(PELAGRIN_RUNTIME_PACKAGES
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-layouts
  qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qt-labs-qmlmodels qml6-module-qt-labs-folderlistmodel
  qml6-module-qtmultimedia qml6-module-qtpositioning
  libqt6sql6-sqlite qt6-qpa-plugins libqt6positioning6-plugins)
list(JOIN PELAGRIN_RUNTIME_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# The countdown sound plays through GStreamer; more tile image formats.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-pulseaudio | gstreamer1.0-alsa, qt6-image-formats-plugins")

include(CPack)
