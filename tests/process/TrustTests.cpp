// What the programs keep to themselves, and what the widget process can do no more.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <linux/landlock.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "desktop/drawing/DrawingPart.h"
#include "desktop/gtfs/feeds/FeedMuid.h"
#include "desktop/system/LinuxMemoryPressure.h"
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
  Programs programs;
  const std::string remote = "http://hush-user:hush-word@127.0.0.1:1/alerts.pb?api_key=hush-key#hush-end";
  programs.setUpCity({"m1", "b10"}, {{"a", {"m1"}, "Works", "Slow."}});
  const auto add = [&](const std::string& name, const std::string& staticFeed) {
    return programs.run({"feed", "add", name, "--static", staticFeed, "--alerts", remote, "--alerts-header",
                         "X-Key: hush-header", "--force"});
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
  for (const char* file : {"config/feeds.json", "config/keys.json"})
    EXPECT_EQ(fs::status(programs.folder.path() / file).permissions(), fs::perms(0600));
  EXPECT_THAT(programs.folder.read("config/keys.json"), AllOf(HasSubstr("hush-key"), HasSubstr("hush-header")));
  EXPECT_THAT(programs.folder.read("config/feeds.json"),
              AllOf(Not(HasSubstr("hush-key")), Not(HasSubstr("hush-header"))));
  ::unsetenv("NIMBO_LOG");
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

bool isRefused(long result) { return result == -1 && errno == EPERM; }
/// As Landlock does.
bool isOutOfReach(long result) { return result == -1 && (errno == EACCES || errno == EPERM || errno == EXDEV); }
template <class... Arguments>
long call(long number, Arguments... arguments) {
  return ::syscall(number, arguments...);
}

/// What is tried from inside.
class Probes {
 public:
  void expect(const char* what, bool holds) {
    if (holds) return;
    std::fprintf(stderr, "does not hold: %s (%s)\n", what, std::strerror(errno));
    _status = 1;
  }
  /// Ends the process: with 0 when all has held.
  [[noreturn]] void end() const { ::_exit(_status); }

 private:
  int _status = 0;
};

/// A process of the same user that waits, and ends with the one that made it.
pid_t otherProcess() {
  const pid_t maker = ::getpid(), process = ::fork();
  if (process != 0) return process;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != maker) ::_exit(0);  // which has ended before
  for (;;) ::pause();
}

bool hasLandlock() { return call(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 2; }

// The kernel reads the lower half of these arguments alone.
constexpr long kUpperHalf = 1L << 32;
constexpr std::size_t kPage = 4096;

[[noreturn]] void tryWhatIsGivenUp() {
  const pid_t other = otherProcess();
  const int inherited = ::dup(0), kept = ::dup(0), later = ::dup(0);
  closeInheritedDescriptors(kept);
  const bool closed = ::fcntl(inherited, F_GETFD) == -1 && ::fcntl(later, F_GETFD) == -1;
  const int shared = ::shmget(IPC_PRIVATE, kPage, 0600);
  void* const memory = ::mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const ErrorRef refused = giveUpPrivileges({});
  const auto control = [](long request) { return isRefused(call(SYS_ioctl, 0, request, "x")); };
  const auto command = [&](int what) { return isRefused(call(SYS_fcntl, udp, what, ::getpid())); };
  char* const none[] = {nullptr};
  const rlimit limit{1, 1};
  const sockaddr_in anywhere{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {}, .sin_zero = {}};
  const auto* const address = reinterpret_cast<const sockaddr*>(&anywhere);
  const auto mapped = [](int protection) {
    return call(SYS_mmap, nullptr, kPage, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0L);
  };
  Probes probes;
  probes.expect("the filter is in force", !refused || !hasLandlock());
  probes.expect("inherited descriptors are closed", closed && ::fcntl(kept, F_GETFD) != -1);
  probes.expect("starting programs", isRefused(::execv("/bin/true", none)));
  probes.expect("starting processes", kMayFork || isRefused(::fork()));
  probes.expect("name spaces", isRefused(::unshare(CLONE_NEWUSER)));
  probes.expect("signals", isRefused(::kill(other, 0)) && ::raise(0) == 0);
  probes.expect("signals by a descriptor", command(F_SETOWN) && command(F_SETOWN_EX) && command(F_SETSIG) &&
                                               command(F_SETLEASE) && command(F_NOTIFY) && control(FIOSETOWN) &&
                                               control(SIOCSPGRP) && control(kUpperHalf | FIOSETOWN) &&
                                               isRefused(call(SYS_fcntl, udp, kUpperHalf | F_SETOWN, ::getpid())));
  probes.expect("limits and order of other processes",
                isRefused(::prlimit(other, RLIMIT_NOFILE, &limit, nullptr)) &&
                    isRefused(::setpriority(PRIO_PROCESS, static_cast<id_t>(other), 1)) &&
                    isRefused(call(SYS_sched_setaffinity, other, 0, nullptr)) &&
                    ::getrlimit(RLIMIT_NOFILE, std::make_unique<rlimit>().get()) == 0);
  probes.expect("memory of other processes", isRefused(::process_vm_writev(other, nullptr, 0, nullptr, 0, 0)));
  probes.expect("typing into the terminal", control(TIOCSTI) && control(TIOCLINUX) && control(kUpperHalf | TIOCSTI) &&
                                                control(kUpperHalf << 20 | TIOCLINUX) &&
                                                control(kUpperHalf << 30 | TIOCSTI));
  probes.expect("sockets", isRefused(::socket(AF_PACKET, SOCK_RAW, 0)) &&
                               call(SYS_socket, kUpperHalf | AF_UNIX, SOCK_STREAM, 0) >= 0 &&
                               isRefused(call(SYS_socket, kUpperHalf | AF_PACKET, SOCK_RAW, 0)) &&
                               isRefused(::socket(AF_VSOCK, SOCK_STREAM, 0)));
  probes.expect("serving", isRefused(::bind(udp, address, sizeof anywhere)) && isRefused(::listen(udp, 1)));
  constexpr int kAll = PROT_READ | PROT_WRITE | PROT_EXEC;
  probes.expect("memory written and executed", isRefused(mapped(kAll)) && isRefused(mapped(PROT_WRITE | PROT_EXEC)) &&
                                                   isRefused(::mprotect(memory, kPage, kAll)) &&
                                                   isRefused(::mprotect(memory, kPage, PROT_READ | PROT_EXEC)) &&
                                                   isRefused(call(SYS_pkey_mprotect, memory, kPage, PROT_EXEC, -1)) &&
                                                   isRefused(call(SYS_shmat, shared, nullptr, SHM_EXEC)) &&
                                                   isRefused(::personality(READ_IMPLIES_EXEC)) &&
                                                   ::shmctl(shared, IPC_RMID, nullptr) == 0);

  // What it needs.
  std::thread([] {}).join();
  probes.expect("outgoing messages", ::connect(udp, address, sizeof anywhere) == 0 || errno != EPERM);
  addrinfo* found = nullptr;
  const addrinfo hints{.ai_flags = AI_ADDRCONFIG, .ai_family = AF_UNSPEC, .ai_socktype = SOCK_STREAM};
  probes.expect("names of servers", ::getaddrinfo("localhost", "80", &hints, &found) == 0 && found);
  drawingPart().lookForFonts();
  const auto text = drawingPart().makeTextSystem("en");
  probes.expect("late libraries and fonts",
                text->layOut("Harbour", {.pointSize = 12}, 1000, 1, false)->size().width > 0);
  probes.end();
}

TEST(Trust, OfTheWidgetProcessIsGivenUp) { EXPECT_EXIT(tryWhatIsGivenUp(), testing::ExitedWithCode(0), ""); }

[[noreturn]] void tryBeyondTheFolder(const fs::path& folder) {
  const pid_t other = otherProcess();
  const std::string top = folder, own = top + "/own", file = top + "/file";
  const std::string process = "/proc/" + std::to_string(other);
  const std::string pressure = LinuxMemoryPressure::Files::ofThisProcess().pressure;
  const bool hasPressure = ::access(pressure.c_str(), W_OK) == 0;
  const fs::path writable[] = {own, pressure, top + "/missing"};
  const ErrorRef refused = giveUpPrivileges(writable);
  const auto open = [](const std::string& path, int flags) { return ::open(path.c_str(), flags, 0600); };
  const auto inside = [&](const char* name) { return own + "/" + name; };
  Probes probes;
  probes.expect("all is in force", !refused);
  probes.expect("reading", open(file, O_RDONLY) >= 0 && open("/etc/passwd", O_RDONLY) >= 0);
  probes.expect("writing", isOutOfReach(open(file, O_WRONLY)) && isOutOfReach(open(file, O_RDWR)));
  probes.expect("cutting short", isOutOfReach(open(file, O_RDONLY | O_TRUNC)) &&
                                     isOutOfReach(open(file, O_WRONLY | O_TRUNC)) &&
                                     isOutOfReach(::truncate(file.c_str(), 0)));
  probes.expect("making", isOutOfReach(open(top + "/new", O_WRONLY | O_CREAT)) &&
                              isOutOfReach(::mkdir((top + "/missing").c_str(), 0700)) &&
                              isOutOfReach(::symlink("file", (top + "/link").c_str())) &&
                              isOutOfReach(::link(inside("file").c_str(), (top + "/link").c_str())) &&
                              isOutOfReach(::mkfifo((top + "/pipe").c_str(), 0600)) &&
                              isOutOfReach(::rename(inside("file").c_str(), (top + "/moved").c_str())));
  probes.expect("removing", isOutOfReach(::unlink(file.c_str())) && isOutOfReach(::rmdir(own.c_str())));
  char target[16];
  probes.expect("memory and descriptors of other processes",
                isOutOfReach(open(process + "/mem", O_RDWR)) && isOutOfReach(open(process + "/mem", O_RDONLY)) &&
                    isOutOfReach(::readlink((process + "/fd/0").c_str(), target, sizeof target)) &&
                    isOutOfReach(open(process + "/fd/0", O_RDONLY)));
  probes.expect("its own folder",
                open(inside("new"), O_RDWR | O_CREAT) >= 0 && ::mkdir(inside("folder").c_str(), 0700) == 0 &&
                    ::rename(inside("new").c_str(), inside("folder/new").c_str()) == 0 &&
                    ::unlink(inside("folder/new").c_str()) == 0 && ::rmdir(inside("folder").c_str()) == 0);
  probes.expect("memory pressure", !hasPressure || open(pressure, O_RDWR) >= 0);
  probes.end();
}

TEST(Trust, OfTheWidgetProcessEndsAtItsFolders) {
  if (!hasLandlock()) GTEST_SKIP() << "this kernel has no Landlock, or only its first version";
  const TemporaryFolder folder;
  folder.write("file", "kept");
  folder.write("own/file", "kept");
  EXPECT_EXIT(tryBeyondTheFolder(folder.path()), testing::ExitedWithCode(0), "");
  EXPECT_EQ(folder.read("file"), "kept");
}

TEST(Trust, ProgramsEndWithAMessageWhereTheyCannotReadOrWrite) {
  const Programs programs;
  programs.setUpCity({"m1"}, {});
  const std::string host = NIMBO_TRANSIT, widget = NIMBO_TRANSIT_WIDGET, folders = " --config config --state state";
  const struct {
    std::string command;
    const char* message;
  } cases[] = {
      {widget + folders + " <&-", "standard input is closed"},
      {widget + folders + " 0>/dev/null", "standard input is closed"},
      {widget + folders + " >&-", "standard output is closed"},
      {widget + folders + " --pictures 7", "--pictures: descriptor 7"},
      {widget + folders + " --pictures 7 7</dev/null", "--pictures: descriptor 7"},
      {host + folders + " script - <&-", "cannot read -: Bad file descriptor"},
      {host + folders + " script /", "cannot read /: Is a directory"},
      {host + folders + " status >&-", "cannot write to the standard output: Bad file descriptor"},
      {"ulimit -f 1; " + host + folders + " render x.png", "no memory for the widget's pictures: File too large"},
      {"ulimit -f 1; " + host + folders + " update", "the rows cannot be kept: "},
      {"mkdir -m 0 locked; [ $(id -u) -gt 0 ] || without='setpriv --bounding-set=-dac_override,-dac_read_search'; "
       "$without " +
           host + " --state state --config locked status",
       "locked/feeds.json cannot be used: Permission denied"},
  };
  for (const auto& [command, message] : cases) {
    const std::string within = "cd " + programs.folder.path().string() + " && exec 2>errors && ";
    // Not SIGKILL: a process that is stopped so is in the test's hand.
    const int status = std::system((within + "(" + command +
                                    ") & p=$!; (sleep 30; kill $p) >/dev/null 2>&1 & w=$!; wait $p; s=$?; "
                                    "kill $w; exit $s")
                                       .c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) >= 1 && WEXITSTATUS(status) <= 2) << command << status;
    EXPECT_THAT(programs.folder.read("errors"), HasSubstr(message)) << command;
  }
}

}  // namespace
}  // namespace nimbo
