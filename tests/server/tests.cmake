# The HTTP client's tests answer themselves from a loopback cpp-httplib server.
if(TARGET engine_net_tests AND TARGET velmora_httplib)
  target_link_libraries(engine_net_tests PRIVATE velmora_httplib)
endif()
