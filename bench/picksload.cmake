# The picks page's load client, shared by the benchmark and the load test:
# whichever of bench/ and tests/ is built first defines it.
if(NOT TARGET tallomo_picksload)
  add_library(tallomo_picksload STATIC ${TALLOMO_SOURCE_DIR}/bench/picksload.h
    ${TALLOMO_SOURCE_DIR}/bench/picksload.cpp)
  target_include_directories(tallomo_picksload PUBLIC ${TALLOMO_SOURCE_DIR})
  target_link_libraries(tallomo_picksload PUBLIC Qt6::Core Qt6::Network PRIVATE tallomo_warnings)
endif()
