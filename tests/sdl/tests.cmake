# The game room's screenshots draw the real scene, so that program needs the game;
# its program tests run the velmora binary (and velmora-server, when it is built).
if(TARGET sdl_game_room_tests)
  target_link_libraries(sdl_game_room_tests PRIVATE velmora_game)
  if(TARGET velmora)
    add_dependencies(sdl_game_room_tests velmora)
  endif()
  if(TARGET velmora-server)
    add_dependencies(sdl_game_room_tests velmora-server)
    target_compile_definitions(sdl_game_room_tests PRIVATE VELMORA_HAS_SERVER=1)
  endif()
endif()

# The house-ad and consent screens are the game's own parts.
if(TARGET sdl_house_ads_tests)
  target_link_libraries(sdl_house_ads_tests PRIVATE velmora_game)
endif()
# The lobbies' screenshots draw the real panels of the game; the friends lobby's list
# comes from a scripted loopback server.
if(TARGET sdl_lobbies_tests)
  target_link_libraries(sdl_lobbies_tests PRIVATE velmora_game velmora_httplib)
endif()
# The menus' screenshots draw the game's panels and answer the ranking from a
# scripted loopback server.
if(TARGET sdl_menus_tests)
  target_link_libraries(sdl_menus_tests PRIVATE velmora_game velmora_httplib)
endif()
# The menus' screenshots draw the real scenes too.
if(TARGET sdl_story_mode_tests)
  target_link_libraries(sdl_story_mode_tests PRIVATE velmora_game)
endif()
