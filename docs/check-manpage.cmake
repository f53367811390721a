# Checks a man page as groff and mandoc read its source, with every warning
# of either (each says nothing of a clean page), and as man reads the
# gzipped copy that is installed, which must render its synopsis line.
#   cmake -DPAGE=<source> -DINSTALLED=<page.gz> -DSYNOPSIS=<text> -P check-manpage.cmake
foreach(check IN ITEMS "groff;-man;-Tutf8;-ww;-z" "mandoc;-Tlint;-Wwarning")
  execute_process(COMMAND ${check} ${PAGE} RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(failed OR NOT said STREQUAL "")
    list(JOIN check " " command)
    message(FATAL_ERROR "${command} ${PAGE}:\n${said}")
  endif()
endforeach()
execute_process(COMMAND man --warnings -l ${INSTALLED} RESULT_VARIABLE failed
                OUTPUT_VARIABLE page ERROR_VARIABLE said)
string(FIND "${page}" "${SYNOPSIS}" synopsis_at)
if(failed OR NOT said STREQUAL "" OR synopsis_at EQUAL -1)
  message(FATAL_ERROR "man -l ${INSTALLED} (its synopsis: ${SYNOPSIS}):\n${said}")
endif()
