# Build helpers shared by the Linux and the Windows configuration.

function(orv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
    -Wno-unused-parameter -Wno-missing-field-initializers)
  if(ORVANEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Options every target of the Linux build carries (sanitizers must be on everywhere or nowhere).
function(orv_common target)
  orv_warnings(${target})
  if((ORVANEL_SANITIZE OR ORVANEL_FUZZ) AND NOT WIN32)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  # The fuzz build gives libFuzzer the coverage of everything it links.
  if(ORVANEL_FUZZ AND NOT WIN32)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

function(orv_glob out dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(orv_find_linux_libraries)
  find_package(PkgConfig REQUIRED)
  find_package(Threads REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
  pkg_check_modules(ORV_SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
  pkg_check_modules(ORV_FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2)
  pkg_check_modules(ORV_FONTCONFIG REQUIRED IMPORTED_TARGET GLOBAL fontconfig)
  pkg_check_modules(ORV_PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
  pkg_check_modules(ORV_GTK REQUIRED IMPORTED_TARGET GLOBAL gtk+-3.0)
  pkg_check_modules(ORV_X11 REQUIRED IMPORTED_TARGET GLOBAL x11 xrandr xinerama)
  add_library(orv_linux_libs INTERFACE)
  target_link_libraries(orv_linux_libs INTERFACE PkgConfig::ORV_SDL2 PkgConfig::ORV_FREETYPE
    PkgConfig::ORV_FONTCONFIG PkgConfig::ORV_PNG PkgConfig::ORV_GTK PkgConfig::ORV_X11
    OpenGL::GL OpenGL::GLX Threads::Threads ${CMAKE_DL_LIBS})
  # What every piece of the Linux build sees: our SDK-named headers.
  add_library(orv_sdk_headers INTERFACE)
  target_include_directories(orv_sdk_headers INTERFACE ${CMAKE_SOURCE_DIR}/platform/include)
endfunction()

# platform/<dir>: a static library of the folder's sources, or nothing while the folder has none.
function(orv_platform_library dir)
  orv_glob(sources platform/${dir})
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name ${dir})
  add_library(orv_plat_${name} STATIC ${sources})
  target_include_directories(orv_plat_${name} PUBLIC ${CMAKE_SOURCE_DIR}/platform)
  target_link_libraries(orv_plat_${name} PUBLIC orv_sdk_headers orv_linux_libs)
  orv_common(orv_plat_${name})
  set_property(GLOBAL APPEND PROPERTY ORV_PLATFORM_TARGETS orv_plat_${name})
endfunction()

# The whole layer as one link group, so its folders may call each other in any order (the seams between
# them are in platform/internal/).
function(orv_platform_group)
  get_property(targets GLOBAL PROPERTY ORV_PLATFORM_TARGETS)
  add_library(orv_platform INTERFACE)
  if(targets)
    target_link_libraries(orv_platform INTERFACE "$<LINK_GROUP:RESCAN,${targets}>")
  endif()
  target_link_libraries(orv_platform INTERFACE orv_sdk_headers orv_linux_libs)
  # What the program's libraries link as their system: the layer's code, and its headers alone.
  add_library(orv_system INTERFACE)
  target_link_libraries(orv_system INTERFACE orv_sdk_headers "$<LINK_ONLY:orv_platform>")
endfunction()

# The floors of src/: each folder and the folders below it, which are all it may include and link (a folder
# that has no sources yet is left out wherever it is named). A header named here may be included without its
# folder being linked: saver/ScreenDevice.h holds the screen-device types, plain structures the scene keeps
# per device. So only app/ includes app/ and saver/SaverShell.h. camera/ stands on input/ too: the autopilot
# steers by moving the input object's mouse.
set(ORV_FLOORS_base "")
set(ORV_FLOORS_input base)
set(ORV_FLOORS_sound base)
set(ORV_FLOORS_saver input sound base)
set(ORV_FLOORS_scene saver/ScreenDevice.h base)
set(ORV_FLOORS_camera scene input saver/ScreenDevice.h base)
set(ORV_FLOORS_effects_engine scene saver/ScreenDevice.h base)
set(ORV_FLOORS_effects_shells effects/engine scene saver/ScreenDevice.h base)
set(ORV_FLOORS_effects_library effects/engine scene saver/ScreenDevice.h base)
set(ORV_FLOORS_app saver input sound scene camera effects/engine effects/shells effects/library base)

# src/<dir>: a static library of the folder's sources, linked with the floors below it and the system (the
# platform layer on Linux, the Windows libraries on Windows). A call that runs up a floor fails to link.
function(orv_program_library dir)
  orv_glob(sources src/${dir})
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name ${dir})
  add_library(orv_${name} STATIC ${sources})
  target_include_directories(orv_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  foreach(floor IN LISTS ORV_FLOORS_${name})
    if(floor MATCHES "\\.h$")
      continue()
    endif()
    string(REPLACE "/" "_" floor_name ${floor})
    if(TARGET orv_${floor_name})
      target_link_libraries(orv_${name} PUBLIC orv_${floor_name})
    endif()
  endforeach()
  target_link_libraries(orv_${name} PUBLIC orv_system)
  orv_common(orv_${name})
  orv_check_floors(${dir})
  if(dir STREQUAL "app")
    target_compile_definitions(orv_app PRIVATE ORVANEL_WEB_PAGE="${ORVANEL_MAKER_SITE}/screen_savers/")
  endif()
  set_property(GLOBAL APPEND PROPERTY ORV_PROGRAM_TARGETS orv_${name})
endfunction()

# Checks at every build that the folder's files include nothing above its floors (cmake/CheckFloors.cmake).
function(orv_check_floors dir)
  string(REPLACE "/" "_" name ${dir})
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.h)
  set(allowed ${dir} ${ORV_FLOORS_${name}})
  set(stamp ${CMAKE_BINARY_DIR}/floors/${name}.checked)
  string(REPLACE ";" "," allowed_arg "${allowed}")
  string(REPLACE ";" "," files_arg "${files}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${dir} -DALLOWED=${allowed_arg} -DFILES=${files_arg} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckFloors.cmake
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/CheckFloors.cmake
    COMMENT "Checking the includes of src/${dir} against its floors"
    VERBATIM)
  add_custom_target(orv_floors_${name} DEPENDS ${stamp})
  add_dependencies(orv_${name} orv_floors_${name})
endfunction()

# Every program library, for the programs that link the whole program (tests, benchmarks).
function(orv_program_group)
  get_property(targets GLOBAL PROPERTY ORV_PROGRAM_TARGETS)
  # The effects floor is three libraries: the registry of effects/engine names the callbacks that the families
  # of effects/shells and effects/library define, so whatever links the engine links the families after it.
  foreach(family effects_shells effects_library)
    if(TARGET orv_effects_engine AND TARGET orv_${family})
      target_link_libraries(orv_effects_engine INTERFACE orv_${family})
    endif()
  endforeach()
  add_library(orv_program INTERFACE)
  target_link_libraries(orv_program INTERFACE ${targets})
  target_include_directories(orv_program INTERFACE ${CMAKE_SOURCE_DIR}/src)
endfunction()
