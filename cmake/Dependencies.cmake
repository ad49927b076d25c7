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
# Back end: the HMAC-SHA1 request signature.
find_package(OpenSSL REQUIRED)
if(VELMOR_TESTS)
  # Debian builds cpp-httplib as a shared library; its header alone does not link.
  find_library(HTTPLIB_LIBRARY cpp-httplib REQUIRED)
  add_library(httplib::httplib INTERFACE IMPORTED)
  target_link_libraries(httplib::httplib INTERFACE ${HTTPLIB_LIBRARY} Threads::Threads)
  # The features Debian's library was built with: its header lays out its types by them.
  target_compile_definitions(httplib::httplib INTERFACE
    CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT)
endif()

# Local back end: SQLite through SQLiteCpp; the sqlite3 program builds the shipped database from SQL.
find_package(SQLite3 REQUIRED)
find_package(SQLiteCpp REQUIRED)
find_program(SQLITE3_PROGRAM sqlite3 REQUIRED)

# Media files for the engine: fonts and shaping, sound files and the sound card, images, models.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
# The window backend: SDL2 window and events, OpenGL through libepoxy, Dear ImGui (Debian builds it as a
# static library with its SDL2 and OpenGL 3 backends inside).
if(VELMOR_WINDOW)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
  pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
endif()
