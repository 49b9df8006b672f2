# Runs PROGRAM --help in an empty folder WORK: the program must print its
# usage on standard output, nothing on standard error, exit 0, and leave the
# folder empty (no output made for an argument it took for a file name).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${PROGRAM}" --help WORKING_DIRECTORY "${WORK}" TIMEOUT 60
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB left RELATIVE "${WORK}" "${WORK}/*" "${WORK}/.*")
file(REMOVE_RECURSE "${WORK}")
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} --help exits with ${rc}: ${err}")
endif()
if(NOT out MATCHES "^usage: ")
  message(FATAL_ERROR "${PROGRAM} --help prints no usage on standard output: [${out}]")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help writes to standard error: ${err}")
endif()
if(left)
  message(FATAL_ERROR "${PROGRAM} --help leaves ${left} in its working folder")
endif()
