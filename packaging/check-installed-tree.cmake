# Installs a build into an empty folder and checks the tree as a desktop
# reads it: the program in bin/, the icon the menu entry names, and the
# metainfo with the menu entry it launches (AppStream's own check).
#   cmake -DBUILD=<build folder> -DTREE=<empty folder to be> -P check-installed-tree.cmake
file(REMOVE_RECURSE ${TREE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${TREE}/usr
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
foreach(file IN ITEMS bin/skyvane-mailer share/icons/hicolor/scalable/apps/skyvane-mailer.svg)
  if(NOT EXISTS ${TREE}/usr/${file})
    message(FATAL_ERROR "not installed: usr/${file}")
  endif()
endforeach()
execute_process(COMMAND appstreamcli validate-tree --no-net ${TREE} COMMAND_ERROR_IS_FATAL ANY)
