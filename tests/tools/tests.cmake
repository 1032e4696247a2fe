# The contact sheet draws with the SDL back-end: its test links that command too.
if(TARGET tools_art_tests AND TARGET velmora_tool_sdl)
  target_link_libraries(tools_art_tests PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,velmora_tool_sdl>")
  target_compile_definitions(tools_art_tests PRIVATE VELMORA_TOOL_HAS_SDL=1)
endif()
