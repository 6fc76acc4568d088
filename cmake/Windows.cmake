# The Windows build: every program source against the real SDK, linked into orvanel.scr.
enable_language(RC)
# The system libraries every program library links.
add_library(orv_system INTERFACE)
target_link_libraries(orv_system INTERFACE d3d9 d3dx9 dinput8 dsound dxguid winmm comctl32 shell32 ole32 gdi32
  user32 advapi32)
foreach(dir IN LISTS ORV_PROGRAM_DIRS)
  orv_program_library(${dir})
endforeach()
orv_program_group()

# The built-in scene block, which the Linux build generated and checked, as a library of the scene floor.
if(ORVANEL_GENERATED_DIR AND TARGET orv_scene)
  add_library(orv_builtin_scene STATIC ${ORVANEL_GENERATED_DIR}/builtin_scene.cpp)
  target_include_directories(orv_builtin_scene PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(orv_scene PUBLIC orv_builtin_scene)
endif()

get_property(program_targets GLOBAL PROPERTY ORV_PROGRAM_TARGETS)
foreach(target IN LISTS program_targets)
  target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 DIRECTINPUT_VERSION=0x0800)
endforeach()

set(rc ${CMAKE_SOURCE_DIR}/resources/orvanel.rc)
add_executable(orvanel WIN32 ${rc})
set_target_properties(orvanel PROPERTIES OUTPUT_NAME orvanel SUFFIX .scr)
if(ORVANEL_GENERATED_DIR)
  set_property(SOURCE ${rc} APPEND PROPERTY INCLUDE_DIRECTORIES ${ORVANEL_GENERATED_DIR})
  target_include_directories(orvanel PRIVATE ${ORVANEL_GENERATED_DIR})
endif()
target_include_directories(orvanel PRIVATE ${CMAKE_SOURCE_DIR}/resources)
target_link_libraries(orvanel PRIVATE orv_app)
# WinMain lives in the application's library; the C runtime's main asks for it only after that library was
# scanned.
target_link_options(orvanel PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--undefined=WinMain)
