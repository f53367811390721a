# Checks the example user units as systemd's own verifier reads them: their
# syntax, the timer's service, and the man page their Documentation names
# (found in the build's man tree).
#   cmake "-DUNITS=<unit;unit>" -DMAN_TREE=<man folder> -DRUNTIME=<scratch folder> -P check-systemd-units.cmake
# The one thing it cannot hold on a build machine is the installed program:
# ExecStart names /usr/bin/skyvane, which only an installed package brings,
# so that single finding is let through; the installed tree's check holds
# that the package has it.
set(not_installed "[^\n]*: Command /usr/bin/skyvane is not executable: No such file or directory\n")
# A user manager's verifier wants a runtime folder of its own.
file(REMOVE_RECURSE ${RUNTIME})
file(MAKE_DIRECTORY ${RUNTIME})
file(CHMOD ${RUNTIME} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_RUNTIME_DIR} ${RUNTIME})
set(ENV{MANPATH} ${MAN_TREE})
execute_process(COMMAND systemd-analyze --user verify ${UNITS}
                RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
string(REGEX REPLACE "${not_installed}" "" findings "${said}")
if(NOT findings STREQUAL "" OR (failed AND said STREQUAL findings))
  message(FATAL_ERROR "systemd-analyze --user verify:\n${said}")
endif()
