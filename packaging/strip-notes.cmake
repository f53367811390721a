# Part of the install: when it strips (CPack's, or cmake --install --strip),
# takes the compiler's version notes (.comment, .note) out of the installed
# programs as well, as Debian's own packages have them.
# Set before it: OBJCOPY (the objcopy program), BINDIR (bin/ under the prefix).
if(NOT CMAKE_INSTALL_DO_STRIP)
  return()
endif()
foreach(program skyvane-mailer skyvane)
  set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${BINDIR}/${program}")
  if(EXISTS "${installed}")
    execute_process(COMMAND ${OBJCOPY} --remove-section=.comment --remove-section=.note "${installed}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
