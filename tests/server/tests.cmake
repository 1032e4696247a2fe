# The HTTP client's tests answer themselves from a loopback cpp-httplib server.
if(TARGET engine_net_tests AND TARGET velmora_httplib)
  target_link_libraries(engine_net_tests PRIVATE velmora_httplib)
endif()

if(TARGET server_tests)
  # The tests also start the built program.
  if(TARGET velmora-server)
    add_dependencies(server_tests velmora-server)
  endif()
  # The database-backed suites (names ending in "Db") run a second time against a
  # throwaway PostgreSQL that the fixture starts on loopback and stops afterwards.
  set(VELMORA_PG_STATE "${CMAKE_BINARY_DIR}/server-pg")
  add_test(NAME server_pg_start
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/pg_fixture.sh" start "${VELMORA_PG_STATE}")
  add_test(NAME server_pg_stop
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/pg_fixture.sh" stop "${VELMORA_PG_STATE}")
  set_tests_properties(server_pg_start PROPERTIES FIXTURES_SETUP server_pg TIMEOUT 120)
  set_tests_properties(server_pg_stop PROPERTIES FIXTURES_CLEANUP server_pg TIMEOUT 120)
  gtest_discover_tests(server_tests
    TEST_PREFIX "pg."
    TEST_FILTER "*Db.*"
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT 300
      FIXTURES_REQUIRED server_pg
      LABELS server_tests
      ENVIRONMENT "VELMORA_TEST_PG_URL_FILE=${VELMORA_PG_STATE}/url")
endif()
