# Test programs whose tests answer from a scripted loopback cpp-httplib server and
# talk to the real velmora-server, which they start themselves (when it is built).
function(velmora_test_talks_to_servers target)
  if(NOT TARGET ${target})
    return()
  endif()
  if(TARGET velmora_httplib)
    target_link_libraries(${target} PRIVATE velmora_httplib)
  endif()
  if(TARGET velmora-server)
    add_dependencies(${target} velmora-server)
    target_compile_definitions(${target} PRIVATE VELMORA_HAS_SERVER=1)
  endif()
endfunction()

# The server client, the house-ad client, online play, the menus, the start-up
# sequence, the social layer (device accounts, the friends graph) and the lobbies.
foreach(program game_server_client_tests game_house_ads_tests game_online_tests
    game_menus_tests game_startup_tests game_social_tests game_lobbies_tests)
  velmora_test_talks_to_servers(${program})
endforeach()
