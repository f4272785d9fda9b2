# Helpers that give every module the same shape:
#   src/<Module>/      -> library <Module> (sources found by glob, so adding a file needs no edit here)
#   tests/<Module>/    -> test program <Module>Tests, every test labelled <Module>
#   bench/<Module>/    -> benchmark program <Module>Bench (release preset)
# A module without sources yet is skipped, so targets appear as modules get code.

function(qb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # g++ 12 at -O3 raises false maybe-uninitialized alarms inside std::optional and std::variant
  # that stop the release build; the debug build, which the tests use, keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-maybe-uninitialized>)
  endif()
endfunction()

if(QB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  # Every undefined-behaviour check kind stays on but the null and alignment checks g++ puts on
  # every pointer use: they were a third of a test program's code and four fifths of its check
  # records (the largest: 208 MB, now 104), 8 % of a cold build's CPU and 13 % of the tests'.
  # What that gives up: a null pointer that is read or written still fails the test, as
  # AddressSanitizer's report of a fault on the zero page with its stack, but a member function
  # called through a null `this` that reads no member, or a null reference bound and never
  # read, goes unreported. The processors we ship for load unaligned data. The fuzz build, which
  # feeds the decoding of the service's answers, keeps both checks.
  add_compile_options(-fno-sanitize=null,alignment)
  add_link_options(-fsanitize=address,undefined)
  # Line tables only: the sanitizers' stack traces name files, lines and functions, and the
  # objects are written and linked in a fraction of the time full debug information takes.
  add_compile_options($<$<CONFIG:Debug>:-g1>)
  # Executables linked at a fixed address: the undefined-behaviour checks leave a record with
  # pointers in .data for every check site (18 MB in the largest test program; 98 MB while the
  # null and alignment checks were on), and a position-independent program has to relocate, and
  # so copy, every page of it at each start, for each of the thousand-odd test processes. The
  # objects stay -fPIC, as Qt requires; the shipped (release) build stays position independent.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# GLib's headers name struct members "signals", which Qt defines as a keyword: a file that
# includes them (libsecret, GIO, AT-SPI) is compiled alone, outside the unity batches, where
# another file's Qt headers would come first.
function(qb_keep_glib_apart source)
  file(STRINGS "${source}" glib REGEX "^[ \t]*#[ \t]*include[ \t]*<(gio|glib|gobject|libsecret)[/.]")
  if(glib)
    set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# Unity builds (QB_UNITY_BUILD, on in the debug preset): a target's files are compiled in
# batches, each batch one translation unit, so the Qt, standard and test-library headers and the
# templates they instantiate are parsed and emitted once per batch instead of once per file.
# The files of a batch share their file-scope names: helpers in anonymous namespaces carry names
# of their own. A change to one file recompiles its batch: the batch size weighs a cold build
# against that.
option(QB_UNITY_BUILD "Compile each target's files in batches of QB_UNITY_BATCH_SIZE" OFF)
set(QB_UNITY_BATCH_SIZE 8 CACHE STRING "Files in one unity batch")
function(qb_unity target)
  get_target_property(sources ${target} SOURCES)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      qb_keep_glib_apart(${s})
    endif()
  endforeach()
  if(NOT QB_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QB_UNITY_BATCH_SIZE})
  # g++ lets a class hold a type of the file's anonymous namespace (-Wsubobject-linkage) only in
  # the file it compiles, not in a file that file includes: in a batch every source is included,
  # so each such class and each coroutine frame that keeps such a local (a log category holder,
  # an awaiter) would be reported. Builds without unity batches (the release preset) check it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Every header compiled alone, as the first line of a file of its own, with the flags of the
# target it belongs to: in a unity batch a header that forgets an include still compiles when a
# file before it brought the header in, and the release build, file by file, would then fail.
# qb_verify_headers(<target> [HEADERS <files>...] [DEPS <targets>...]) adds the object library
# <target>_verify_headers (part of `verify_headers`, outside the default build): one object per
# header, so ninja recompiles only the headers whose inputs changed and ccache keeps the rest.
# Without HEADERS it takes the headers of the folder the call is made in. DEPS: what the headers
# need besides what the target links (a header-only helper the target's own files never use).
# Why not CMake's VERIFY_INTERFACE_HEADER_SETS: its objects see only a target's interface, so
# they would miss the warnings, definitions and include folders a target keeps to itself, and it
# cannot check an executable's (a test program's) headers at all.
add_custom_target(verify_headers)
function(qb_verify_headers target)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPS" ${ARGN})
  if(NOT "HEADERS" IN_LIST ARGN)
    file(GLOB ARG_HEADERS CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  endif()
  list(FILTER ARG_HEADERS INCLUDE REGEX "\\.h$")
  set(verify ${target}_verify_headers)
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${verify}")
  set(units "")
  foreach(header IN LISTS ARG_HEADERS)
    file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${header}")
    set(unit "${generated}/${name}.cpp")
    # Included by a path relative to the unit, not an absolute one, so the unit's text, and with
    # it ccache's key, is the same in every checkout that keeps the build folder in the same place.
    get_filename_component(unit_dir "${unit}" DIRECTORY)
    file(RELATIVE_PATH include "${unit_dir}" "${header}")
    # Written only when it changes, so a configure run recompiles nothing.
    file(CONFIGURE OUTPUT "${unit}" CONTENT "#include \"${include}\"\n" @ONLY)
    list(APPEND units "${unit}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QB_VERIFIED_HEADERS ${ARG_HEADERS})
  if(NOT units)
    return()
  endif()
  add_library(${verify} OBJECT EXCLUDE_FROM_ALL ${units})
  # Each header a translation unit of its own, never a unity batch (that would hide the very
  # fault it looks for); the headers are moc'ed by their own target, and these objects are
  # never linked.
  set_target_properties(${verify} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(${verify} PRIVATE ${ARG_DEPS})
  add_dependencies(verify_headers ${verify})
  # The target's flags as they stand once every folder is read: a test program gets some of its
  # definitions (the path of a program it starts) after it is made. (A deferred call expands its
  # arguments when it runs: the names are written into it now.)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _qb_verify_with_flags_of [[${target}]] [[${verify}]])")
endfunction()
function(_qb_verify_with_flags_of target verify)
  # Its own include folders, definitions and options, and what it links: the usage requirements
  # of the libraries come as they come to the target (Qt's headers as system headers).
  foreach(property IN ITEMS INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES LINK_LIBRARIES)
    get_target_property(value ${target} ${property})
    if(value)
      set_property(TARGET ${verify} APPEND PROPERTY ${property} "${value}")
    endif()
  endforeach()
endfunction()
# Every header of src/ and tests/ must belong to a checked set: a header no target lists would
# otherwise go unchecked. Called once every folder is read.
function(qb_check_headers_verified)
  set(folders src)
  if(QB_BUILD_TESTS)
    list(APPEND folders tests)
  endif()
  list(TRANSFORM folders REPLACE "(.+)" "${PROJECT_SOURCE_DIR}/\\1/*.h")
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${folders})
  get_property(verified GLOBAL PROPERTY QB_VERIFIED_HEADERS)
  list(REMOVE_ITEM all ${verified})
  if(all)
    list(TRANSFORM all REPLACE "^${PROJECT_SOURCE_DIR}/" "")
    list(JOIN all "\n  " missing)
    message(FATAL_ERROR "headers that no qb_verify_headers() call checks:\n  ${missing}\n"
      "list them with the target whose files include them")
  endif()
endfunction()

# Feature modules stand side by side on the modules below them: a feature never links or
# includes another feature, so each can be read, tested and replaced alone. Checked at
# configure time, so a stray include fails the build before anything compiles.
function(qb_check_feature_isolation name deps sources)
  foreach(d IN LISTS deps)
    if(d MATCHES "^Feature" AND NOT d STREQUAL name)
      message(FATAL_ERROR "${name} may not link the feature module ${d}: "
        "move what both need into a module below them (CorlaDesign, CorlaEngine, ...)")
    endif()
  endforeach()
  foreach(s IN LISTS sources)
    file(STRINGS "${s}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]Feature[A-Za-z]*/")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "Feature[A-Za-z]*" included "${line}")
      if(NOT included STREQUAL name)
        file(RELATIVE_PATH where "${PROJECT_SOURCE_DIR}" "${s}")
        message(FATAL_ERROR "${where} includes a header of the feature module ${included}: "
          "a feature module includes only its own headers and those of the modules below it")
      endif()
    endforeach()
  endforeach()
endfunction()

# qb_add_module(<Name> [DEPS <targets>...])
function(qb_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/${name}/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/${name}/*.h")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    return()
  endif()
  # A module named as a dependency that has no code yet is left out until it has some.
  set(deps "")
  foreach(d IN LISTS ARG_DEPS)
    if(d MATCHES "::" OR TARGET ${d})
      list(APPEND deps ${d})
    endif()
  endforeach()
  if(name MATCHES "^Feature")
    qb_check_feature_isolation(${name} "${ARG_DEPS}" "${sources}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${deps})
  qb_warnings(${name})
  qb_unity(${name})
  qb_verify_headers(${name} HEADERS ${sources})
  set_property(GLOBAL APPEND PROPERTY QB_MODULES ${name})
endfunction()

# qb_add_module_tests(<Name> [GUI] [DEPS <targets>...])
# GUI tests run under a QApplication on the offscreen platform; the others under a QCoreApplication.
function(qb_add_module_tests name)
  cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
  if(NOT TARGET ${name})
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp"
    "${PROJECT_SOURCE_DIR}/tests/${name}/*.h")
  # A folder with a CMakeLists.txt of its own is a support library of its own (linked
  # through DEPS), not part of the test program.
  file(GLOB_RECURSE own_lists "${PROJECT_SOURCE_DIR}/tests/${name}/*/CMakeLists.txt")
  foreach(list_file IN LISTS own_lists)
    get_filename_component(own_dir "${list_file}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${own_dir}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  set(exe ${name}Tests)
  add_executable(${exe} ${sources})
  if(ARG_GUI)
    set(main TestSupportGuiMain)
  else()
    set(main TestSupportCoreMain)
  endif()
  target_link_libraries(${exe} PRIVATE ${name} ${ARG_DEPS} TestSupport ${main} GTest::gmock)
  target_compile_definitions(${exe} PRIVATE
    QB_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/${name}")
  qb_warnings(${exe})
  qb_unity(${exe})
  qb_verify_headers(${exe} HEADERS ${sources})
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QB_MODULE=${name}")
endfunction()

# qb_add_module_bench(<Name> [DEPS <targets>...])
function(qb_add_module_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT TARGET ${name})
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/bench/${name}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name}Bench ${sources})
  target_link_libraries(${name}Bench PRIVATE ${name} ${ARG_DEPS} benchmark::benchmark_main)
  qb_warnings(${name}Bench)
endfunction()
