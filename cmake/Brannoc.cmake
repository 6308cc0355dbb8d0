# Build helpers shared by every layer, test, benchmark and fuzz target.

set(BRANNOC_WARNINGS -Wall -Wextra)
set(BRANNOC_LAYERS "" CACHE INTERNAL "")

# A faster linker than ld.bfd: lld links the test programs in about half the
# time (docs/performance.md). BRANNOC_LINKER picks another, or "" for the
# compiler's default, which is also taken where lld is not installed.
find_program(BRANNOC_LLD ld.lld)
set(brannoc_default_linker "")
if(BRANNOC_LLD)
  set(brannoc_default_linker "lld")
endif()
set(BRANNOC_LINKER "${brannoc_default_linker}" CACHE STRING "Linker passed as -fuse-ld= (empty: the compiler's default)")
if(BRANNOC_LINKER)
  add_link_options(-fuse-ld=${BRANNOC_LINKER})
endif()

# brannoc_pkg(PREFIX module...): the imported target PkgConfig::PREFIX for the
# modules, as pkg_check_modules(PREFIX REQUIRED IMPORTED_TARGET module...)
# makes it (the same include folders, options and libraries, found the same
# way), from two runs of pkg-config where that module makes about twenty: it
# asks for every part of the flags apart, and again for a static link. Each
# fresh tree configures from nothing, so that was seconds of every CI stage.
find_program(PKG_CONFIG_EXECUTABLE NAMES pkg-config pkgconf)
function(brannoc_pkg prefix)
  if(TARGET PkgConfig::${prefix})
    return()
  endif()
  # A tree configured again keeps what pkg-config said for the same modules,
  # as pkg_check_modules does.
  if("${ARGN}" STREQUAL "$CACHE{BRANNOC_PKG_${prefix}_MODULES}")
    set(cflags "$CACHE{BRANNOC_PKG_${prefix}_CFLAGS}")
    set(libs "$CACHE{BRANNOC_PKG_${prefix}_LIBS}")
  else()
    if(NOT PKG_CONFIG_EXECUTABLE)
      message(FATAL_ERROR "pkg-config is needed to find ${ARGN}")
    endif()
    foreach(what cflags libs)
      execute_process(COMMAND "${PKG_CONFIG_EXECUTABLE}" --print-errors --${what} ${ARGN}
                      OUTPUT_VARIABLE ${what} ERROR_VARIABLE errors RESULT_VARIABLE failed
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(failed)
        message(FATAL_ERROR "pkg-config found no ${ARGN}:\n${errors}")
      endif()
      separate_arguments(${what} UNIX_COMMAND "${${what}}")
    endforeach()
    set(BRANNOC_PKG_${prefix}_CFLAGS "${cflags}" CACHE INTERNAL "pkg-config --cflags ${ARGN}")
    set(BRANNOC_PKG_${prefix}_LIBS "${libs}" CACHE INTERNAL "pkg-config --libs ${ARGN}")
    set(BRANNOC_PKG_${prefix}_MODULES "${ARGN}" CACHE INTERNAL "The modules of PkgConfig::${prefix}")
    message(STATUS "Found ${ARGN}")
  endif()
  set(includes "")
  set(compile_options "")
  foreach(flag IN LISTS cflags)
    if(flag MATCHES "^-I(.+)")
      list(APPEND includes "${CMAKE_MATCH_1}")
    else()
      list(APPEND compile_options "${flag}")
    endif()
  endforeach()
  set(search "")
  set(libraries "")
  set(link_options "")
  foreach(flag IN LISTS libs)
    if(flag MATCHES "^-L(.+)")
      list(APPEND search "${CMAKE_MATCH_1}")
    elseif(flag MATCHES "^-l(.+)")
      set(name "${CMAKE_MATCH_1}")
      if(search)
        find_library(pkgcfg_lib_${prefix}_${name} NAMES ${name} HINTS ${search} NO_DEFAULT_PATH)
      endif()
      find_library(pkgcfg_lib_${prefix}_${name} NAMES ${name})
      mark_as_advanced(pkgcfg_lib_${prefix}_${name})
      if(pkgcfg_lib_${prefix}_${name})
        list(APPEND libraries "${pkgcfg_lib_${prefix}_${name}}")
      else()
        list(APPEND libraries "${name}")
      endif()
    else()
      list(APPEND link_options "${flag}")
    endif()
  endforeach()
  add_library(PkgConfig::${prefix} INTERFACE IMPORTED)
  foreach(pair IN ITEMS "INTERFACE_INCLUDE_DIRECTORIES|includes" "INTERFACE_LINK_LIBRARIES|libraries"
                        "INTERFACE_LINK_OPTIONS|link_options" "INTERFACE_COMPILE_OPTIONS|compile_options")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 property)
    list(GET pair 1 variable)
    if(${variable})
      set_property(TARGET PkgConfig::${prefix} PROPERTY ${property} "${${variable}}")
    endif()
  endforeach()
endfunction()

# Code compiled for a short build, not for speed: the test programs' own
# sources and the content tools, which run once per build on small inputs.
# Unoptimised, with line tables (all a failing test's or tool's backtrace
# needs); the layers they call keep their tree's level and debug information.
set(BRANNOC_QUICK_COMPILE -O0)
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND BRANNOC_QUICK_COMPILE -g1)
endif()

# The sanitizer trees need line tables for their reports, not full debug
# information, which costs compile time, link time and disk.
if(BRANNOC_SANITIZE OR BRANNOC_TSAN OR BRANNOC_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-gline-tables-only)
  else()
    add_compile_options(-g1)
  endif()
endif()

if(BRANNOC_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (libFuzzer)")
  endif()
  # The layers and the fuzz targets carry libFuzzer's coverage hooks; the
  # sanitizer runtime gives them empty defaults, so the tests link the same
  # objects without libFuzzer. The tests' own sources, the tools and the
  # benchmarks go without: nothing fuzzes them, and the hooks made a test
  # unit's compile a third longer.
  set(BRANNOC_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
endif()
if(BRANNOC_SANITIZE OR BRANNOC_FUZZ)
  # Without UBSan's object-size check: AddressSanitizer already catches every
  # access outside an object, and with clang that check's code keeps small
  # standard-library accessors (unique_ptr::operator[], vector::size) out of
  # line, which made the instrumented pixel loops several times slower.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=object-size -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(BRANNOC_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Every layer is linked whole: its units register factories, typed settings and
# logging channels through global objects, and a plain static link would drop
# any unit that nothing references by name.
function(brannoc_link_whole target scope)
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      get_target_property(kind ${lib} TYPE)
      if(kind STREQUAL "STATIC_LIBRARY")
        target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
      else()
        target_link_libraries(${target} ${scope} ${lib})
      endif()
    endif()
  endforeach()
endfunction()

# Links every layer built so far, highest first: each layer brings the layers
# below it, and linking a lower one again before them would put its archive on
# the command line twice, which a whole-archive link rejects as duplicates.
function(brannoc_link_all_layers target)
  set(layers ${BRANNOC_LAYERS})
  list(REVERSE layers)
  brannoc_link_whole(${target} PRIVATE ${layers})
endfunction()

# brannoc_sources(out BASE dir DIRS dir... [EXCLUDE dir...]): every .cpp/.c
# below BASE/DIRS, less what lies below BASE/EXCLUDE.
function(brannoc_sources out)
  cmake_parse_arguments(S "" "BASE" "DIRS;EXCLUDE" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS S_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${S_BASE}/${dir}/*.cpp" "${S_BASE}/${dir}/*.c")
    list(APPEND sources ${found})
  endforeach()
  foreach(dir IN LISTS S_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${S_BASE}/${dir}/")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# brannoc_batch_units(out NAME name ROOT include-root SIZE n SOURCES file...)
# A unit spends most of its compile time reading the headers it shares with
# its neighbours, so sources are compiled in batches: SIZE files, in path
# order, make one generated unit that includes them by their path below ROOT
# (an include folder of the target). That text is the same in every
# checkout, so the compiler cache serves a unit from any folder. Files with
# their own compile options or definitions are batched only with files that
# have the same; a file marked SKIP_UNITY_BUILD_INCLUSION, a .c file, a
# generated file and a file outside ROOT are compiled on their own. The
# batched files stay listed (for editors) but are not compiled themselves.
# out: the sources to give the target.
function(brannoc_batch_units out)
  cmake_parse_arguments(B "" "NAME;ROOT;SIZE" "SOURCES" ${ARGN})
  set(sources ${B_SOURCES})
  if(B_SIZE LESS_EQUAL 1)
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  list(SORT sources)
  set(alone "")
  set(groups "")
  foreach(src IN LISTS sources)
    get_source_file_property(skip "${src}" SKIP_UNITY_BUILD_INCLUSION)
    cmake_path(IS_PREFIX B_ROOT "${src}" NORMALIZE inside)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${src}" NORMALIZE generated)
    if(skip OR NOT inside OR generated OR NOT src MATCHES "\\.cpp$")
      list(APPEND alone "${src}")
      continue()
    endif()
    get_source_file_property(options "${src}" COMPILE_OPTIONS)
    get_source_file_property(definitions "${src}" COMPILE_DEFINITIONS)
    if(NOT options)
      set(options "")
    endif()
    if(NOT definitions)
      set(definitions "")
    endif()
    string(MD5 key "${options}|${definitions}")
    if(NOT key IN_LIST groups)
      list(APPEND groups ${key})
      set(group_${key}_options "${options}")
      set(group_${key}_definitions "${definitions}")
      set(group_${key}_files "")
    endif()
    list(APPEND group_${key}_files "${src}")
  endforeach()
  set(units "")
  set(index 0)
  foreach(key IN LISTS groups)
    set(body "")
    set(count 0)
    set(files ${group_${key}_files})
    list(LENGTH files left)
    foreach(src IN LISTS files)
      file(RELATIVE_PATH spelt "${B_ROOT}" "${src}")
      string(APPEND body "#include \"${spelt}\"\n")
      math(EXPR count "${count} + 1")
      math(EXPR left "${left} - 1")
      if(count EQUAL B_SIZE OR left EQUAL 0)
        set(unit "${CMAKE_CURRENT_BINARY_DIR}/batches/${B_NAME}_${index}.cpp")
        # Rewritten only when the text changes, so a new configure rebuilds nothing.
        file(CONFIGURE OUTPUT "${unit}" CONTENT "// Generated by CMake: sources compiled as one unit.\n${body}" @ONLY)
        # In a batch every file is an included file, where g++ warns of a
        # class that holds a file-local type; the warning guards headers,
        # which a batch's files are not.
        set(options ${group_${key}_options})
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
          list(APPEND options -Wno-subobject-linkage)
        endif()
        if(options)
          set_source_files_properties("${unit}" PROPERTIES COMPILE_OPTIONS "${options}")
        endif()
        if(group_${key}_definitions)
          set_source_files_properties("${unit}" PROPERTIES COMPILE_DEFINITIONS "${group_${key}_definitions}")
        endif()
        list(APPEND units "${unit}")
        math(EXPR index "${index} + 1")
        set(body "")
        set(count 0)
      endif()
    endforeach()
    set_source_files_properties(${files} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  set(${out} ${units} ${alone} PARENT_SCOPE)
endfunction()

# The layers are batched once every source file's properties are set (the
# top CMakeLists.txt sets some after making the layer): a call deferred to
# the end of the top directory. BRANNOC_LAYER_BATCH 1 compiles each file alone.
# Eight of the view layer's files took 18.5 s of CPU one by one and 8.0 s as
# one unit; sixteen to a unit took a fifth less again than eight across the
# layers (docs/performance.md). The files of a layer's batch share one scope,
# so a layer's file-local names (unnamed namespace or static) are distinct
# across the layer, and a .cpp file leaves no macro or using-directive behind
# at file scope that could change what the next file's names mean.
set(BRANNOC_LAYER_BATCH 16 CACHE STRING "Layer sources compiled together as one unit (1: each on its own)")
function(brannoc_batch_layers)
  foreach(layer IN LISTS BRANNOC_LAYERS)
    get_target_property(root ${layer} BRANNOC_BATCH_ROOT)
    get_target_property(sources ${layer} SOURCES)
    brannoc_batch_units(units NAME ${layer} ROOT "${root}" SIZE ${BRANNOC_LAYER_BATCH} SOURCES ${sources})
    # The batched files are already in the target; only the units are new.
    list(REMOVE_ITEM units ${sources})
    if(units)
      target_sources(${layer} PRIVATE ${units})
    endif()
  endforeach()
endfunction()
if(BRANNOC_LAYER_BATCH GREATER 1)
  cmake_language(DEFER CALL brannoc_batch_layers)
endif()

# brannoc_layer(name DIRS dir... [EXCLUDE dir...] [INCLUDE dir] [DEPS target...])
# Makes a static library of every .cpp below DIRS (less EXCLUDE). A layer whose
# folders hold no source yet is skipped, so the tree can grow layer by layer.
function(brannoc_layer name)
  cmake_parse_arguments(L "" "INCLUDE" "DIRS;EXCLUDE;DEPS" ${ARGN})
  brannoc_sources(sources BASE "${PROJECT_SOURCE_DIR}" DIRS ${L_DIRS} EXCLUDE ${L_EXCLUDE})
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_compile_options(${name} PRIVATE ${BRANNOC_WARNINGS} ${BRANNOC_FUZZ_COVERAGE})
  if(L_INCLUDE)
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/${L_INCLUDE}")
  else()
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  endif()
  brannoc_link_whole(${name} PUBLIC ${L_DEPS})
  # Third-party packages a layer needs: cmake/deps/<name>.cmake, if present.
  if(EXISTS "${PROJECT_SOURCE_DIR}/cmake/deps/${name}.cmake")
    include("${PROJECT_SOURCE_DIR}/cmake/deps/${name}.cmake")
  endif()
  if(L_INCLUDE)
    set(include_root "${PROJECT_SOURCE_DIR}/${L_INCLUDE}")
  else()
    set(include_root "${PROJECT_SOURCE_DIR}")
  endif()
  set_target_properties(${name} PROPERTIES BRANNOC_BATCH_ROOT "${include_root}")
  brannoc_header_check(${name} ROOT "${include_root}" DIRS ${L_DIRS} EXCLUDE ${L_EXCLUDE})
  set(BRANNOC_LAYERS ${BRANNOC_LAYERS} ${name} CACHE INTERNAL "")
endfunction()

# brannoc_test_paths(target NAME path [NAME path...]): gives a test, fuzz or
# tool program the paths named in tests/support/test_paths.h (NAME is the
# macro less its BRANNOC_ prefix, such as TEST_DATA). The paths go into a
# generated source of the program's own, never into its compile commands,
# so that the compiler cache serves its other objects from any checkout.
# That source is compiled afresh in every checkout, so a program has one,
# however many calls give it paths: the calls add to a property of the
# target, which the source takes in at generation.
function(brannoc_test_paths target)
  set(args ${ARGN})
  set(body "")
  while(args)
    list(POP_FRONT args name value)
    string(TOLOWER "${name}" lname)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND body "const char* brannoc_test_path_${lname}() { return \"${value}\"; }\n")
  endwhile()
  get_target_property(done ${target} BRANNOC_TEST_PATHS)
  if(NOT done)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/paths/${target}.cpp")
    file(GENERATE OUTPUT "${out}"
         CONTENT "// Generated by CMake: the paths of this build for ${target}.\n$<GENEX_EVAL:$<TARGET_PROPERTY:${target},BRANNOC_TEST_PATHS_BODY>>")
    target_sources(${target} PRIVATE "${out}")
    target_compile_options(${target} PRIVATE -include "${PROJECT_SOURCE_DIR}/tests/support/test_paths.h")
    set_target_properties(${target} PROPERTIES BRANNOC_TEST_PATHS ON)
  endif()
  set_property(TARGET ${target} APPEND_STRING PROPERTY BRANNOC_TEST_PATHS_BODY "${body}")
endfunction()

# Which headers the header compile test checks. Checking every header alone
# is a quarter of the plain tree's compile jobs, yet a header only needs it
# again once it, or a header it includes, has changed. .ci/header-checks-base
# names a commit whose CI run passed; the headers changed between it and the
# working tree (committed or not), and every header that includes one of
# them directly or through others, are checked. Every header is checked when
# that commit is not in the clone's history (a shallow clone), when git is
# missing, when the build's own set-up changed since (the top CMakeLists.txt,
# cmake/, the presets or the packages installed), or when asked:
# BRANNOC_HEADER_CHECKS=all in the environment or the cache. "none" checks none.
set(BRANNOC_HEADER_CHECKS "changed" CACHE STRING "Headers compiled alone: changed (since .ci/header-checks-base), all or none")
set_property(CACHE BRANNOC_HEADER_CHECKS PROPERTY STRINGS changed all none)

# brannoc_headers_to_check(): sets BRANNOC_HEADER_CHECK_MODE (all, none or
# list) and, for "list", BRANNOC_HEADER_CHECK_LIST (absolute paths), in the
# caller's scope, and says why in the configure output.
function(brannoc_headers_to_check)
  set(mode "${BRANNOC_HEADER_CHECKS}")
  if(DEFINED ENV{BRANNOC_HEADER_CHECKS} AND NOT "$ENV{BRANNOC_HEADER_CHECKS}" STREQUAL "")
    set(mode "$ENV{BRANNOC_HEADER_CHECKS}")
  endif()
  if(NOT mode MATCHES "^(changed|all|none)$")
    message(FATAL_ERROR "BRANNOC_HEADER_CHECKS is \"${mode}\"; it takes changed, all or none")
  endif()
  set(BRANNOC_HEADER_CHECK_MODE ${mode} PARENT_SCOPE)
  if(NOT mode STREQUAL "changed")
    message(STATUS "Header checks: ${mode} (as asked)")
    return()
  endif()
  set(BRANNOC_HEADER_CHECK_MODE all PARENT_SCOPE)
  set(marker "${PROJECT_SOURCE_DIR}/.ci/header-checks-base")
  find_program(BRANNOC_GIT git)
  if(NOT BRANNOC_GIT OR NOT EXISTS "${marker}")
    message(STATUS "Header checks: all (no git or no ${marker})")
    return()
  endif()
  file(STRINGS "${marker}" base REGEX "^[0-9a-f]+$" LIMIT_COUNT 1)
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${marker}")
  execute_process(COMMAND "${BRANNOC_GIT}" -C "${PROJECT_SOURCE_DIR}" cat-file -e "${base}^{commit}"
                  RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
  if(NOT base OR missing)
    message(STATUS "Header checks: all (the commit ${base} is not in this clone's history)")
    return()
  endif()
  # Tracked files changed since the base (committed, staged or not), then
  # new files git does not ignore.
  execute_process(COMMAND "${BRANNOC_GIT}" -C "${PROJECT_SOURCE_DIR}" diff --name-only --no-renames "${base}" --
                  OUTPUT_VARIABLE changed RESULT_VARIABLE failed ERROR_QUIET)
  execute_process(COMMAND "${BRANNOC_GIT}" -C "${PROJECT_SOURCE_DIR}" ls-files --others --exclude-standard
                  OUTPUT_VARIABLE untracked RESULT_VARIABLE failed2 ERROR_QUIET)
  if(failed OR failed2)
    message(STATUS "Header checks: all (git could not list the changes since ${base})")
    return()
  endif()
  string(REGEX REPLACE "\n$" "" changed "${changed}\n${untracked}")
  string(REPLACE "\n" ";" changed "${changed}")
  list(FILTER changed EXCLUDE REGEX "^$")
  foreach(path IN LISTS changed)
    if(path MATCHES "^(CMakeLists\\.txt|CMakePresets\\.json|cmake/.*|scripts/install-deps\\.sh|scripts/debian-packages\\.txt)$")
      message(STATUS "Header checks: all (${path} changed since ${base})")
      return()
    endif()
  endforeach()
  list(FILTER changed INCLUDE REGEX "\\.h$")
  # Every header that includes a changed one, found from the headers' own
  # include lines. An include is spelt below the source root, below
  # lib/nelvo/src or beside the includer; a spelling that names a header
  # under any of these counts, so the set is never smaller than it should be.
  # A removed header counts as changed too: whatever still includes it fails.
  execute_process(COMMAND "${BRANNOC_GIT}" -C "${PROJECT_SOURCE_DIR}" ls-files --cached --others --exclude-standard -- "*.h"
                  OUTPUT_VARIABLE all_headers ERROR_QUIET)
  string(REGEX REPLACE "\n$" "" all_headers "${all_headers}")
  string(REPLACE "\n" ";" all_headers "${all_headers}")
  set(marked ${changed})
  set(edges "")
  foreach(header IN LISTS all_headers)
    if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${header}")
      continue()
    endif()
    file(STRINGS "${PROJECT_SOURCE_DIR}/${header}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    get_filename_component(dir "${header}" DIRECTORY)
    set(includes "")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" spelt "${line}")
      foreach(candidate "${spelt}" "lib/nelvo/src/${spelt}" "${dir}/${spelt}")
        cmake_path(NORMAL_PATH candidate)
        list(APPEND includes "${candidate}")
      endforeach()
    endforeach()
    set(inc_${header} ${includes})
  endforeach()
  set(grew TRUE)
  while(grew)
    set(grew FALSE)
    foreach(header IN LISTS all_headers)
      if(header IN_LIST marked)
        continue()
      endif()
      foreach(included IN LISTS inc_${header})
        if(included IN_LIST marked)
          list(APPEND marked "${header}")
          set(grew TRUE)
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  list(LENGTH marked count)
  list(LENGTH changed direct)
  message(STATUS "Header checks: ${count} headers (${direct} changed since ${base} and those including them)")
  list(TRANSFORM marked PREPEND "${PROJECT_SOURCE_DIR}/")
  set(BRANNOC_HEADER_CHECK_MODE list PARENT_SCOPE)
  set(BRANNOC_HEADER_CHECK_LIST ${marked} PARENT_SCOPE)
endfunction()
if(NOT (BRANNOC_SANITIZE OR BRANNOC_TSAN OR BRANNOC_FUZZ))
  brannoc_headers_to_check()
endif()

# brannoc_header_check(layer ROOT include-root DIRS dir... [EXCLUDE dir...])
# The header compile test: one generated source per header below DIRS (less
# EXCLUDE), each including only that header, built in the default build as
# the object library <layer>_headers with the layer's include folders. A
# header that needs its includer to have included something else first fails
# here, not in whichever unit happens to include it first.
function(brannoc_header_check layer)
  # Compiling the headers once, in the plain build, is enough.
  if(BRANNOC_SANITIZE OR BRANNOC_TSAN OR BRANNOC_FUZZ)
    return()
  endif()
  cmake_parse_arguments(H "" "ROOT" "DIRS;EXCLUDE" ${ARGN})
  set(headers "")
  foreach(dir IN LISTS H_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND headers ${found})
  endforeach()
  foreach(dir IN LISTS H_EXCLUDE)
    list(FILTER headers EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(BRANNOC_HEADER_CHECK_MODE STREQUAL "none")
    return()
  elseif(BRANNOC_HEADER_CHECK_MODE STREQUAL "list")
    set(kept "")
    foreach(header IN LISTS headers)
      if(header IN_LIST BRANNOC_HEADER_CHECK_LIST)
        list(APPEND kept "${header}")
      endif()
    endforeach()
    set(headers ${kept})
  endif()
  if(NOT headers)
    return()
  endif()
  set(sources "")
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH spelt "${H_ROOT}" "${header}")
    string(MAKE_C_IDENTIFIER "${spelt}" stem)
    set(source "${PROJECT_BINARY_DIR}/header_check/${layer}/${stem}.cpp")
    # Rewritten only when the text changes, so a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT "${source}" CONTENT "#include \"${spelt}\"\n" @ONLY)
    list(APPEND sources "${source}")
  endforeach()
  add_library(${layer}_headers OBJECT ${sources})
  # Nothing of these units is run: no optimiser, no debug information.
  target_compile_options(${layer}_headers PRIVATE ${BRANNOC_WARNINGS} -O0 -g0)
  # The layer's usage requirements (its include folders and those of
  # everything below it); an object library links nothing.
  target_link_libraries(${layer}_headers PRIVATE ${layer})
endfunction()
