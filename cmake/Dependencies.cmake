# Imported targets for the Debian packages the layers use (scripts/deps.txt installs them).

# Bullet: only LinearMath (math types) and BulletCollision (collision spaces); no dynamics.
find_path(BULLET_INCLUDE_DIR btBulletCollisionCommon.h PATH_SUFFIXES bullet REQUIRED)
find_library(BULLET_LINEARMATH_LIBRARY LinearMath REQUIRED)
find_library(BULLET_COLLISION_LIBRARY BulletCollision REQUIRED)
add_library(Bullet::LinearMath INTERFACE IMPORTED)
target_include_directories(Bullet::LinearMath SYSTEM INTERFACE ${BULLET_INCLUDE_DIR})
target_link_libraries(Bullet::LinearMath INTERFACE ${BULLET_LINEARMATH_LIBRARY})
add_library(Bullet::Collision INTERFACE IMPORTED)
target_link_libraries(Bullet::Collision INTERFACE ${BULLET_COLLISION_LIBRARY} Bullet::LinearMath)

find_package(Boost 1.74 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Threads REQUIRED)
# Replay files: the library and protoc, which compiles their schema at build time.
find_package(Protobuf 3.21 REQUIRED)

if(VELMOR_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VELMOR_BENCH AND NOT VELMOR_FUZZ)
  find_package(benchmark REQUIRED)
endif()

# Engine layer: log, HTTP client; test HTTP servers.
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(CURL REQUIRED)
if(VELMOR_TESTS)
  # Debian builds cpp-httplib as a shared library; its header alone does not link.
  find_library(HTTPLIB_LIBRARY cpp-httplib REQUIRED)
  add_library(httplib::httplib INTERFACE IMPORTED)
  target_link_libraries(httplib::httplib INTERFACE ${HTTPLIB_LIBRARY} Threads::Threads)
endif()
