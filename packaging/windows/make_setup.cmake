# Writes the Windows setup with makensis (cmake -P, from this folder's CMakeLists.txt).
# A template whose sum scripts/shipped-templates.sha256 lacks is refused: the next
# setup would take it for the user's own and never update it.
foreach(name MAKENSIS SCRIPT VERSION PROGRAM_DIR SHIPPED_SUMS OUTFILE)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "make_setup.cmake: ${name} is not given")
  endif()
endforeach()
foreach(file Somvara.exe somvara-cli.exe uninstall.exe sablonas/GPM312.xlsx examples/pavyzdys.xlsx)
  if(NOT EXISTS ${PROGRAM_DIR}/${file})
    message(FATAL_ERROR "make_setup.cmake: ${PROGRAM_DIR}/${file} is missing; build it first")
  endif()
endforeach()

set(template ${PROGRAM_DIR}/sablonas/GPM312.xlsx)
file(SHA256 ${template} sum)
file(STRINGS ${SHIPPED_SUMS} listed REGEX "^${sum}( |$)")
if(NOT listed)
  message(FATAL_ERROR "the template's sum is not in ${SHIPPED_SUMS}; add it: "
                      "sha256sum ${template} >>${SHIPPED_SUMS}")
endif()

# tests: a setup that also counts EARLIER_TEMPLATE as shipped, to see it updated
if(DEFINED EARLIER_TEMPLATE)
  file(READ ${SHIPPED_SUMS} sums)
  file(SHA256 ${EARLIER_TEMPLATE} earlier_sum)
  file(WRITE ${OUTFILE}.sha256 "${sums}${earlier_sum}  sablonas/GPM312.xlsx\n")
  set(SHIPPED_SUMS ${OUTFILE}.sha256)
endif()
set(compressor)
if(DEFINED COMPRESSOR)
  set(compressor -DCOMPRESSOR=${COMPRESSOR})
endif()

# written beside the target and renamed, so a failed run leaves no half setup
execute_process(
  COMMAND ${MAKENSIS} -V2 -WX -INPUTCHARSET UTF8 -DVERSION=${VERSION} -DPROGRAM_DIR=${PROGRAM_DIR}
          -DTEMPLATE_SUM=${sum} -DSHIPPED_SUMS=${SHIPPED_SUMS} -DOUTFILE=${OUTFILE}.part ${compressor} ${SCRIPT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTFILE}.part)
  message(FATAL_ERROR "makensis failed (${result})")
endif()
file(RENAME ${OUTFILE}.part ${OUTFILE})
