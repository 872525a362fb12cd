// What the programs keep to themselves, and what the widget process can do no more.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "desktop/gtfs/feeds/FeedMuid.h"
#include "host/Programs.h"
#include "process/Sandbox.h"

namespace nimbo {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

TEST(Trust, KeepsKeysAndFavoritesOutOfLogsAndFilesToTheUser) {
  const mode_t mask = ::umask(0);
  ::setenv("NIMBO_LOG", "debug", 1);
  std::string log;
  for (const bool toJournal : {false, true}) {
    Programs programs;
    programs.folder.write("stderr", "");
    struct stat status {};
    ASSERT_EQ(::stat((programs.folder.path() / "stderr").c_str(), &status), 0);
    // Without a journal to send to, or with one: what is in a line has been decided before.
    if (toJournal) {
      if (fs::exists("/run/systemd/journal/socket")) break;
      ::setenv("JOURNAL_STREAM", (std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino)).c_str(), 1);
    }
    const std::string remote = "http://hush-user:hush-word@127.0.0.1:1/alerts.pb?api_key=hush-key#hush-end";
    programs.setUpCity({"m1", "b10"}, {{"a", {"m1"}, "Works", "Slow."}});
    const auto add = [&](const std::string& name, const std::string& staticFeed) {
      return programs.run({"feed", "add", name, "--static", staticFeed, "--alerts", remote});
    };
    for (const auto& run : {add("keyed", programs.folder.path() / "feed"), add("far", remote),
                            programs.run({"favorite", "add", "keyed:m2"}), programs.run({"feed", "list"}),
                            programs.run({"feed", "check", "keyed"}), programs.run({"status"}),
                            programs.run({"status", "--json"}), programs.run({"favorite", "remove", "city:b10"})}) {
      EXPECT_THAT(run.output, Not(HasSubstr("hush")));
      log += run.errors;
    }
    auto events = appearing();
    events.push_back(request("performUpdate"));
    for (const auto& line : programs.play(events)) EXPECT_THAT(line.dump(), Not(HasSubstr("hush")));
    log += programs.folder.read("stderr");
    for (const auto& entry : fs::recursive_directory_iterator(programs.folder.path() / "state"))
      EXPECT_EQ(entry.status().permissions() & fs::perms(077), fs::perms::none) << entry.path();
    EXPECT_EQ(fs::status(programs.folder.path() / "config/feeds.json").permissions(), fs::perms(0600));
  }
  for (const char* name : {"NIMBO_LOG", "JOURNAL_STREAM"}) ::unsetenv(name);
  ::umask(mask);
  EXPECT_THAT(log, HasSubstr("DEBUG"));
  for (const std::string& secret :
       {std::string("hush"), std::string("Harbour"), std::string("Castle"), std::string("Market"),
        std::to_string(lineMuid("city", "m1")), std::to_string(lineMuid("keyed", "m2"))})
    EXPECT_THAT(log, Not(HasSubstr(secret)));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMayFork = true;  // the sanitizer looks for leaks from a process of its own
#else
constexpr bool kMayFork = false;
#endif

TEST(Trust, OfTheWidgetProcessIsGivenUp) {
  EXPECT_EXIT(
      {
        const auto isRefused = [](long result) { return result == -1 && errno == EPERM; };
        const int inherited = ::dup(0);
        bool holds = giveUpPrivileges() == nullptr && ::fcntl(inherited, F_GETFD) == -1;
        char* const none[] = {nullptr};
        holds = holds && isRefused(::execv("/bin/true", none)) && isRefused(::kill(1, 0)) &&
                isRefused(::socket(AF_PACKET, SOCK_RAW, 0)) && isRefused(::unshare(CLONE_NEWUSER)) &&
                isRefused(::ioctl(0, TIOCSTI, "x")) && (kMayFork || isRefused(::fork()));
        // The kernel reads the lower half of these arguments alone.
        constexpr long kUpperHalf = 1L << 32;
        holds = holds && ::raise(0) == 0 && ::syscall(SYS_socket, kUpperHalf | AF_UNIX, SOCK_STREAM, 0) >= 0 &&
                isRefused(::syscall(SYS_socket, kUpperHalf | AF_PACKET, SOCK_RAW, 0)) &&
                isRefused(::syscall(SYS_socket, AF_VSOCK, SOCK_STREAM, 0)) &&
                isRefused(::syscall(SYS_ioctl, 0, kUpperHalf | TIOCSTI, "x"));
        std::thread([] {}).join();
        ::_exit(holds ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Trust, OfTheWidgetProcessIsGivenUpBeforeItSpeaks) {
  int toWidget[2], fromWidget[2];
  ASSERT_EQ(::pipe2(toWidget, O_CLOEXEC) | ::pipe2(fromWidget, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toWidget[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromWidget[1], 1);
  char* const arguments[] = {const_cast<char*>("widget"), nullptr};
  pid_t process = 0;
  ASSERT_EQ(::posix_spawn(&process, NIMBO_TRANSIT_WIDGET, &actions, nullptr, arguments, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  const std::string line = request("dance").dump() + "\n";
  char answer[4096];
  EXPECT_EQ(::write(toWidget[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  EXPECT_GT(::read(fromWidget[0], answer, sizeof answer), 0);
  std::ifstream stream("/proc/" + std::to_string(process) + "/status");
  const std::string status{std::istreambuf_iterator<char>(stream), {}};
  EXPECT_THAT(status, HasSubstr("\nNoNewPrivs:\t1\n"));
  EXPECT_THAT(status, HasSubstr("\nSeccomp:\t2\n"));
  for (const int end : {toWidget[0], toWidget[1], fromWidget[1]}) ::close(end);
  int result = -1;
  EXPECT_EQ(::waitpid(process, &result, 0), process);
  EXPECT_EQ(result, 0);
  ::close(fromWidget[0]);
}

}  // namespace
}  // namespace nimbo
