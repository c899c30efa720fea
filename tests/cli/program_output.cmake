# Runs the built somvara-cli as a user would (through EMULATOR when it is built for
# another system) and compares what it writes or prints.
#   cmake -DPROGRAM=... [-DEMULATOR=...] -DWORKBOOK=... -DWORK_DIR=... -DCHECK=bytes -DEXPECTED=FILE -P this
#   cmake ... -DCHECK=separator -P this
#   cmake ... -DCHECK=console -P this
# In `bytes` every name is Lithuanian: the folders, the workbook, the output and the payer.
cmake_minimum_required(VERSION 3.25)

set(folder "${WORK_DIR}/Žydrūnė/Dokumentai")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${folder}")
file(COPY_FILE "${WORKBOOK}" "${folder}/išmokos ąčęėįšųūž.xlsx")

function(run_program output_variable)
  execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "somvara-cli ${ARGN}\nexit: ${code}\n${output}${errors}")
  endif()
  set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "bytes")
  run_program(ignored generate "${folder}/išmokos ąčęėįšųūž.xlsx" --payer-name "UAB „Žydrūnė ir partneriai“"
              --payer-code 304112233 --year 2024 --decimal-separator , -o "${folder}/GPM312 Žydrūnė.ffdata")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${folder}/GPM312 Žydrūnė.ffdata" "${EXPECTED}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${folder}/GPM312 Žydrūnė.ffdata differs from ${EXPECTED}")
  endif()
elseif(CHECK STREQUAL "separator")
  # without --decimal-separator the amounts are read with the user's locale's separator
  foreach(case "lt_LT.UTF-8;;980,5" "en_US.UTF-8;;980.5" "de_DE.UTF-8;;980,5" "lt_LT.UTF-8;.;980.5"
               "en_US.UTF-8;,;980,5")
    list(GET case 0 locale)
    list(GET case 1 separator)
    list(GET case 2 expected)
    # an ASCII name: Wine reads the arguments in the locale's character set, and these
    # locales need not be installed on the build machine
    set(arguments cells "${WORKBOOK}" --sheet "GPM312 L")
    if(separator)
      list(APPEND arguments --decimal-separator ${separator})
    endif()
    set(saved "$ENV{LC_ALL}")
    set(ENV{LC_ALL} ${locale})
    run_program(cells ${arguments})
    set(ENV{LC_ALL} "${saved}")
    if(NOT cells MATCHES "\tH7\t${expected}[\r\n]")
      string(REGEX MATCH "[^\n]*\tH7\t[^\n]*" line "${cells}")
      message(FATAL_ERROR "locale ${locale}, separator '${separator}': expected H7 ${expected}, got '${line}'")
    endif()
  endforeach()
elseif(CHECK STREQUAL "console")
  # on a terminal Wine gives the program a console: the help must keep its Lithuanian
  # letters there, which text written in the ANSI code page would not
  string(JOIN " " command ${EMULATOR} "'${PROGRAM}'" --help)
  execute_process(COMMAND script -qec "${command}" /dev/null RESULT_VARIABLE code OUTPUT_VARIABLE shown
                  ERROR_VARIABLE errors TIMEOUT 120)
  string(ASCII 27 escape)
  string(REGEX REPLACE "${escape}\\[[0-9;?]*[A-Za-z]" "" shown "${shown}")
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "somvara-cli --help on a console: exit ${code}\n${shown}${errors}")
  endif()
  foreach(word "Naudojimas" "lokalės" "Išėjimo" "įrašyta" "įspėjimų")
    string(FIND "${shown}" "${word}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the console shows no '${word}':\n${shown}")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "unknown CHECK '${CHECK}'")
endif()
