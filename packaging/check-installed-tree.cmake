# Installs a build into an empty folder and checks the tree as a desktop
# reads it: the programs in bin/, the icon the menu entry names, the man
# page, the example service and timer, and the metainfo with the menu entry
# it launches (AppStream's own check).
#   cmake -DBUILD=<build folder> -DTREE=<empty folder to be> [-DWITH_COMMAND=1] -P check-installed-tree.cmake
# WITH_COMMAND: the build has the command skyvane, so bin/ must hold it.
file(REMOVE_RECURSE ${TREE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${TREE}/usr
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(expected
    bin/skyvane-mailer
    share/icons/hicolor/scalable/apps/skyvane-mailer.svg
    share/man/man1/skyvane.1.gz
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
