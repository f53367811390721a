# Installs a build into an empty folder and checks the tree as a desktop
# and Debian read it: the programs in bin/ (the window with its manual), the
# icon the menu entry names, the man pages, the copyright file in Debian's
# machine-readable format, the changelog, the example service and timer,
# and the metainfo with the menu entry it launches and the project's
# licence (AppStream's own check).
#   cmake -DBUILD=<build folder> -DTREE=<empty folder to be> [-DWITH_COMMAND=1] -P check-installed-tree.cmake
# WITH_COMMAND: the build has the command skyvane, so bin/ must hold it.
file(REMOVE_RECURSE ${TREE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${TREE}/usr
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(expected
    bin/skyvane-mailer
    share/icons/hicolor/scalable/apps/skyvane-mailer.svg
    share/man/man1/skyvane.1.gz
    share/man/man1/skyvane-mailer.1.gz
    share/doc/skyvane-mailer/copyright
    share/doc/skyvane-mailer/changelog.Debian.gz
    share/doc/skyvane-mailer/examples/skyvane-send.service
    share/doc/skyvane-mailer/examples/skyvane-send.timer)
if(WITH_COMMAND)
  list(APPEND expected bin/skyvane)
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS ${TREE}/usr/${file})
    message(FATAL_ERROR "not installed: usr/${file}")
  endif()
endforeach()
execute_process(COMMAND appstreamcli validate-tree --no-net ${TREE} COMMAND_ERROR_IS_FATAL ANY)

# The manual is compiled into the window's program, uncompressed: its first
# page's title is there.
file(STRINGS ${TREE}/usr/bin/skyvane-mailer manual REGEX "<title>Skyvane Mailer manual</title>")
if(NOT manual)
  message(FATAL_ERROR "usr/bin/skyvane-mailer holds no manual")
endif()
file(READ ${TREE}/usr/share/doc/skyvane-mailer/copyright copyright)
if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
   OR NOT copyright MATCHES "\nLicense: Expat\n")
  message(FATAL_ERROR "usr/share/doc/skyvane-mailer/copyright is not the machine-readable copyright of the MIT licence")
endif()
file(GLOB metainfo ${TREE}/usr/share/metainfo/*.metainfo.xml)
file(READ ${metainfo} metainfo)
if(NOT metainfo MATCHES "<project_license>MIT</project_license>")
  message(FATAL_ERROR "${metainfo} names no project licence")
endif()
