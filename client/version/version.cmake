# Writes version.json for the program's resources:
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=x.y.z -P version.cmake
# The file is rewritten only when the source revision changed, so an
# unchanged tree does not rebuild the resources.
find_program(GIT git)
set(commit "")
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse HEAD
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT commit MATCHES "^[0-9a-f]+$")
  string(REPEAT "0" 40 commit)
endif()
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old MATCHES "\"commitId\": \"${commit}\"")
    return()
  endif()
endif()
string(TIMESTAMP now "%Y-%m-%dT%H:%M:%S.%f")
string(SUBSTRING "${now}" 0 23 now)
file(WRITE "${OUTPUT}" "{\n    \"commitId\": \"${commit}\",\n    \"buildTime\": \"${now}\",\n    \"version\": \"V${VERSION}\"\n}\n")
