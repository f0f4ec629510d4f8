# The public headers as a user's build meets them: every_public_name.cpp is compiled as
# C++17 and as C++20, by g++ and by clang++ when they are installed, with strict warnings
# as errors and the headers on an ordinary -I path (not as system headers), then linked
# with the library and run. Sanitizer builds only compile it (the library then needs the
# sanitizer runtimes).
set(QUARV_USER_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wsign-compare -Weffc++ -Werror)
set(QUARV_USER_SOURCE ${CMAKE_CURRENT_LIST_DIR}/every_public_name.cpp)
foreach(compiler g++ clang++)
  string(REPLACE "++" "xx" compiler_id ${compiler})
  find_program(QUARV_USER_${compiler_id} NAMES ${compiler})
  if(NOT QUARV_USER_${compiler_id})
    continue()
  endif()
  foreach(standard 17 20)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/user_header_${compiler_id}_${standard})
    set(compile "'${QUARV_USER_${compiler_id}}' -std=c++${standard} ${QUARV_USER_FLAGS} -I'${PROJECT_SOURCE_DIR}/include' -c '${QUARV_USER_SOURCE}' -o '${out}.o'")
    set(script "${compile}")
    if(QUARV_SANITIZE STREQUAL "")
      set(script "${compile} && '${QUARV_USER_${compiler_id}}' '${out}.o' '$<TARGET_FILE:quarv>' -pthread -o '${out}' && '${out}' --test-threads 1 -q")
    endif()
    string(REPLACE ";" " " script "${script}")
    add_test(NAME user_header.${compiler_id}.cxx${standard} COMMAND sh -c "${script}")
  endforeach()
endforeach()
