/*
 * Tests how configuration text selects a server environment, which addresses that environment
 * reports, and how it makes and wakes its data service. Most tests load an ini text, ask
 * ServerEnvironment for an environment and check its answers together with the lines logged. Those
 * that wake a service start the task on a small component in the scene. Environments and the local
 * service factory are reached through static functions, so the order of set-up steps inside a test
 * matters. The last test needs none of this and checks the URL rule on its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend/ConfigServerEnvironment.h"
#include "backend/DataService.h"
#include "backend/ServerEnvironment.h"
#include "backend/StubServerEnvironment.h"
#include "backend/UrlSafety.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "tests/backend/BackendFixture.h"

namespace Velmor::Testing {
namespace {

using Name = ServerEnvironment::Name;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Has no behaviour; it exists because a task is started on a component.
struct Owner : Engine::Component {};

// The local back end's service as the layer above installs it.
class LocalService : public DataService {
public:
    // Keeps the host it was given and finishes without waiting, so a test can read the field
    // without stepping the runner.
    Engine::Task WakeUp(std::string host) override {
        wokenWith = host;
        co_return;
    }
    std::string wokenWith;
};

class ServerEnvironmentTest : public BackendFixture {};

// Each row gives a configuration and what must come of it. An unknown environment name, or a known
// one in another case, falls back to Staging with one error, while a missing name falls back
// silently. The stub key counts only as exactly "true", and the API URL from the file is used only
// when the environment is Config.
TEST_F(ServerEnvironmentTest, ConfigurationTable) {
    struct Case {
        std::string name;
        std::string ini;
        Name current;
        bool stub;
        std::string apiUrl;
        std::size_t errors;
        std::size_t warnings;
    };
    // The Stub environment reports a file path in place of a URL, and it depends on the data
    // folder, so the expected value is built at run time.
    const std::string localDatabase = (DataFolder() / "Stavrin19.db").string();
    const std::vector<Case> cases{
        {"no configuration", "", Name::Staging, true, "https://api.staging.velmorgames.com", 0, 0},
        {"no environment key", "[server]\napiurl=https://x.test\n", Name::Staging, true,
         "https://api.staging.velmorgames.com", 0, 0},
        {"configured and local", "[server]\nenvironment=Config\nstub=true\napiurl=https://x.test\n",
         Name::Config, true, "https://x.test", 0, 0},
        {"stub in another case is remote", "[server]\nenvironment=Config\nstub=True\napiurl=https://x.test\n",
         Name::Config, false, "https://x.test", 0, 0},
        {"no stub key is remote", "[server]\nenvironment=Config\napiurl=https://x.test\n", Name::Config,
         false, "https://x.test", 0, 0},
        {"configured without an API URL", "[server]\nenvironment=Config\n", Name::Config, false,
         "http://localhost:3000", 0, 1},
        {"developer machine", "[server]\nenvironment=Localhost\n", Name::Localhost, true,
         "http://localhost:3000", 0, 0},
        {"local database", "[server]\nenvironment=Stub\n", Name::Stub, true, localDatabase, 0, 0},
        {"name in another case", "[server]\nenvironment=config\n", Name::Staging, true,
         "https://api.staging.velmorgames.com", 1, 0},
        {"unknown name", "[server]\nenvironment=Production\n", Name::Staging, true,
         "https://api.staging.velmorgames.com", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseConfiguration(c.ini);
        ServerEnvironment::ResetForTests();
        // Cleared last, so that lines written while loading the configuration or resetting are not
        // counted against the row. The reset matters because two rows in succession each expect an
        // error of their own.
        log.clear();
        // Read the way the app does, again and again: a problem is reported once.
        for (int read = 0; read < 3; ++read) {
            EXPECT_EQ(ServerEnvironment::CurrentName(), c.current);
            EXPECT_EQ(ServerEnvironment::Current().Stub(), c.stub);
            EXPECT_EQ(ServerEnvironment::Current().ApiUrl(), c.apiUrl);
        }
        // Three rounds with one CurrentName and two Current calls make nine lookups, yet a bad
        // name must have produced a single error. Reporting at every lookup would fail here.
        EXPECT_EQ(Lines(Engine::LogType::Error).size(), c.errors);
        EXPECT_EQ(Lines(Engine::LogType::Warning).size(), c.warnings);
    }
}

TEST_F(ServerEnvironmentTest, RegistryHoldsTheFourEnvironments) {
    const auto& environments = ServerEnvironment::Environments();
    // Stops the test if the count is wrong, before the entries are looked up by name.
    ASSERT_EQ(environments.size(), 4u);
    // The cast yields null for any other type, so these two lines check which class is registered
    // and not just that an entry exists.
    EXPECT_NE(dynamic_cast<const ConfigServerEnvironment*>(environments.at(Name::Config).get()), nullptr);
    EXPECT_NE(dynamic_cast<const StubServerEnvironment*>(environments.at(Name::Stub).get()), nullptr);
    EXPECT_EQ(environments.at(Name::Localhost)->AdminUrl(), "http://localhost:5000");
    EXPECT_EQ(environments.at(Name::Staging)->AdminUrl(), "https://admin.staging.velmorgames.com");
    EXPECT_EQ(environments.at(Name::Stub)->AdminUrl(), "");
}

// The configured endpoints follow the configuration as it was loaded, read at every access.
TEST_F(ServerEnvironmentTest, ConfiguredEndpointsAreReadAtEveryAccess) {
    UseConfiguration("[server]\napiurl=https://one.test\nadminurl=https://admin.test\nstub=true\n");
    ServerEnvironment& configured = *ServerEnvironment::Environments().at(Name::Config);
    EXPECT_EQ(configured.ApiUrl(), "https://one.test");
    EXPECT_EQ(configured.AdminUrl(), "https://admin.test");
    EXPECT_TRUE(configured.Stub());
    // The second text leaves out the admin URL and the stub flag. The same environment object must
    // then report the local default and false, which shows that neither a cached value nor a key
    // from the first text survives.
    UseConfiguration("[server]\napiurl=https://two.test\n");
    EXPECT_EQ(configured.ApiUrl(), "https://two.test");
    EXPECT_EQ(configured.AdminUrl(), "http://localhost:5000");
    EXPECT_FALSE(configured.Stub());
}

TEST_F(ServerEnvironmentTest, ServiceIsMadeOnceAndWokenWithTheApiUrl) {
    auto& owner = host().CreateObject("owner").AddComponent<Owner>();
    UseConfiguration(
        "[server]\napiurl=https://api.example.test\nsigningkey=TestSigningKey0123456789abcdefAB\n");
    ServerEnvironment& configured = *ServerEnvironment::Environments().at(Name::Config);
    const Engine::TaskHandle wake = owner.StartTask(configured.WakeUp());
    DataService& service = configured.Service();
    // Compares addresses: a second request must return the same object, or the host adopted by the
    // first would be lost.
    EXPECT_EQ(&configured.Service(), &service);
    // Checked before the runner steps, so the host must already be set by the time the task first
    // waits. The task itself may need one step to finish.
    EXPECT_EQ(service.Host(), "https://api.example.test");
    runner->Step();
    EXPECT_TRUE(wake.IsDone());
}

TEST_F(ServerEnvironmentTest, RemoteEnvironmentSendsNothingOverPlainHttpToAnotherMachine) {
    auto& owner = host().CreateObject("owner").AddComponent<Owner>();
    UseConfiguration("[server]\nenvironment=Config\napiurl=http://api.example.test\n");
    owner.StartTask(ServerEnvironment::Current().WakeUp());
    EXPECT_EQ(ServerEnvironment::Current().Service().Host(), "");
    // ElementsAre with a single matcher demands exactly one error line, and that line must name
    // the refused address.
    EXPECT_THAT(Lines(Engine::LogType::Error), ElementsAre(HasSubstr("http://api.example.test")));
}

TEST_F(ServerEnvironmentTest, LocalEnvironmentMakesTheInstalledLocalService) {
    auto& owner = host().CreateObject("owner").AddComponent<Owner>();
    ServerEnvironment& local = *ServerEnvironment::Environments().at(Name::Stub);
    // Must come before the factory is installed, since it checks that the local environment throws
    // when it has nothing to make a service with. The lines below also show that this failed
    // attempt does not block a later one.
    EXPECT_THROW(local.Service(), std::logic_error);

    StubServerEnvironment::SetServiceFactory([] { return std::make_unique<LocalService>(); });
    owner.StartTask(local.WakeUp());
    auto* service = dynamic_cast<LocalService*>(&local.Service());
    // Ends the test if the service is of another type, before the pointer is used below.
    ASSERT_NE(service, nullptr);
    // The local service is woken with the database path, the same value the configuration table
    // expects as the API URL of Stub.
    EXPECT_EQ(service->wokenWith, (DataFolder() / "Stavrin19.db").string());
}

// True means the URL is refused: plain HTTP to anything but this machine. Scheme and host ignore
// case, and text before an @ is user information, so a loopback address there does not help. A
// name that merely begins with a loopback address or "localhost" is another host, a private
// network address is refused too, and an octet of 256 does not count as loopback. A missing host
// is refused, while HTTPS, a file path and an empty string are not plain HTTP and pass.
TEST(UrlSafetyTest, PlainHttpToAnotherMachineTable) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"http://api.example.test", true},
        {"HTTP://API.EXAMPLE.TEST/v1", true},
        {"http://127.0.0.1@api.example.test", true},
        {"http://127.0.0.1.example.test", true},
        {"http://localhost.example.test:3000", true},
        {"http://10.0.0.1:3000", true},
        {"http://128.0.0.1", true},
        {"http://127.0.0.256", true},
        {"http://", true},
        {"http://localhost:3000", false},
        {"http://LocalHost/path?x=1", false},
        {"http://127.0.0.1:3000/", false},
        {"http://127.1.2.3", false},
        {"http://user:pw@localhost:3000", false},
        {"http://[::1]:3000", false},
        {"https://api.example.test", false},
        {"/data/velmor/Stavrin19.db", false},
        {"", false},
    };
    for (const auto& [url, refused] : cases) {
        // A failure does not stop the loop, and the URL is printed because the compared values are
        // only true and false.
        EXPECT_EQ(IsPlainHttpToRemoteHost(url), refused) << url;
    }
}

}  // namespace
}  // namespace Velmor::Testing
