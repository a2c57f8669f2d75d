// The terminal front end, driven through tmux: the demo program takes the
// keys the screens use and the terminal is usable after it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The loop runs while s <= size so that the last entry, which has no colon after it, is still
// tried. For "/bin:/usr/bin" (13 characters) s goes 0, 5, 14 and the walk ends. An empty result
// means nothing executable was found.
std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t s = 0;
  while (s <= p.size()) {
    size_t e = p.find(':', s);
    if (e == std::string::npos) e = p.size();
    std::string candidate = p.substr(s, e - s) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    s = e + 1;
  }
  return {};
}

// Runs a program with its arguments (no shell); its standard output comes back.
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // Standard output goes into the pipe, and standard error is dropped so that it can't mix with
    // the test's own output.
    dup2(fds[1], STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execv does no PATH search, so argv[0] must already be a full path, as FindInPath gives. If
    // it fails, _exit ends the child without running the exit handlers it inherited from the test
    // program.
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent must drop its own write end, or the read loop below would never see end of file.
  close(fds[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, n);
  close(fds[0]);
  int status = 0;
  // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
  // block in write and never exit.
  waitpid(pid, &status, 0);
  if (out) *out = text;
  // A program ended by a signal gives -1, the same as a failed pipe or fork. One that couldn't be
  // started gives 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test talks to a tmux server of its own. SetUp fills the members in order and may stop
// early, so TearDown, which runs even after a skip, tests each one before undoing its step.
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmux_ = FindInPath("tmux");
    if (tmux_.empty()) GTEST_SKIP() << "tmux is not installed";
    demo_ = std::string(VANTREL_PROG_DIR) + "/pkdemo";
    ASSERT_EQ(access(demo_.c_str(), X_OK), 0) << demo_ << " is not built";
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char dir[] = "/tmp/pktermXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    conf_ = dir_ + "/tmux.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // tmux reads it. Without the status line the pane gets all the rows asked for.
    std::ofstream(conf_) << "set -g status off\n";
    socket_ = "pktest" + std::to_string(getpid());
  }
  void TearDown() override {
    // The server goes first, while its configuration still exists; rmdir then needs the folder to
    // be empty.
    if (!socket_.empty()) Tmux({"kill-server"});
    if (!conf_.empty()) unlink(conf_.c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
  }
  int Tmux(std::vector<std::string> args, std::string* out = nullptr) {
    // The named socket and the configuration given here keep the user's own tmux server and
    // settings out of the test.
    args.insert(args.begin(), {tmux_, "-L", socket_, "-f", conf_});
    return RunProgram(args, out);
  }
  std::string Pane() {
    std::string out;
    Tmux({"capture-pane", "-p", "-t", "demo"}, &out);
    return out;
  }
  // Waits (a few seconds at most) until the pane shows the text.
  bool WaitFor(const std::string& text) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      if (Pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return false;
  }
  // tmux takes an argument that names a key, such as Down or S-F1, as that key and sends other
  // text as its letters.
  void Send(const std::string& keys) { Tmux({"send-keys", "-t", "demo", keys}); }

  std::string tmux_, demo_, dir_, conf_, socket_;
};

TEST_F(TerminalTest, TheDemoTakesTheKeysAndGivesTheTerminalBack) {
  // The shell outlives the demo to report its exit status and the terminal modes. The space before
  // icanon and echo matters, since stty shows a mode that is off as -icanon. The final sleep keeps
  // the pane open to be read.
  std::string script = demo_ +
                       "; echo EXIT=$?; "
                       "stty -a | grep -q ' icanon' && stty -a | grep -q ' echo ' && echo TERMINAL-SANE; "
                       "exec sleep 30";
  ASSERT_EQ(Tmux({"new-session", "-d", "-s", "demo", "-x", "80", "-y", "25", "/bin/sh", "-c", script}), 0);
  ASSERT_TRUE(WaitFor("Keys show their names")) << Pane();
  EXPECT_TRUE(WaitFor("F10 OK")) << Pane();
  Send("acme");
  // The letters are typed in lower case and must show in upper case.
  ASSERT_TRUE(WaitFor("ACME")) << Pane();
  Send("Down");
  EXPECT_TRUE(WaitFor("On field 2")) << Pane();
  Send("Up");
  EXPECT_TRUE(WaitFor("On field 1")) << Pane();
  Send("F10");
  // The space after the name keeps a longer name with the same beginning from matching.
  EXPECT_TRUE(WaitFor("Last key: F10 ")) << Pane();
  Send("S-F1");
  EXPECT_TRUE(WaitFor("Last key: Shift+F1 ")) << Pane();
  Send("M-p");
  EXPECT_TRUE(WaitFor("Last key: Alt+P ")) << Pane();
  Send("Escape");
  ASSERT_TRUE(WaitFor("Leave the demo?")) << Pane();
  Send("y");
  EXPECT_TRUE(WaitFor("EXIT=0")) << Pane();
  EXPECT_TRUE(WaitFor("TERMINAL-SANE")) << Pane();
  // One look is enough here: the shell prints TERMINAL-SANE only after the demo has ended, so its
  // last message is already in the pane.
  EXPECT_NE(Pane().find("pkdemo ended"), std::string::npos);
}

TEST_F(TerminalTest, ASmallTerminalIsRefusedWithAClearMessage) {
  // 70 by 20 is below both limits, and the demo must end with status 2 and not draw its screen.
  std::string script = demo_ + "; echo EXIT=$?; exec sleep 30";
  ASSERT_EQ(Tmux({"new-session", "-d", "-s", "demo", "-x", "70", "-y", "20", "/bin/sh", "-c", script}), 0);
  EXPECT_TRUE(WaitFor("at least 80 columns and 25 rows")) << Pane();
  EXPECT_TRUE(WaitFor("EXIT=2")) << Pane();
}

}  // namespace
