# The server client's tests answer from a scripted loopback cpp-httplib server and
# from the real velmora-server, which they start themselves.
if(TARGET game_server_client_tests)
  if(TARGET velmora_httplib)
    target_link_libraries(game_server_client_tests PRIVATE velmora_httplib)
  endif()
  if(TARGET velmora-server)
    add_dependencies(game_server_client_tests velmora-server)
    target_compile_definitions(game_server_client_tests PRIVATE VELMORA_HAS_SERVER=1)
  endif()
endif()
