// SPDX-License-Identifier: MIT
// The simulator: the command line, the application object, the window, the event loop. The
// instrument is off until ON is clicked. Exit status 0 when the window is closed, 1 after an
// error, 2 when the command line or a file it names is wrong.
#include <QAbstractNativeEventFilter>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Language.h"
#include "cli/QtOptions.h"
#include "frontpanel/Application.h"
#include "frontpanel/ControlServer.h"
#include "frontpanel/LcdAccessible.h"
#include "frontpanel/LiveFeed.h"
#include "frontpanel/Pcmain.h"
#include "frontpanel/SimulatorHelp.h"
#include "frontpanel/WindowLanguage.h"
#include "frontpanel/WindowPlayer.h"
#include "frontpanel/WindowRecorder.h"
#include "scenario/Scenario.h"
#include "Version.h"

namespace {

// Where no display can be opened (an SSH session, a container) the window cannot start. Qt
// would abort with a core dump and advise reinstalling; one line says what is wrong instead.
[[noreturn]] void NoDisplay(const std::string& why) {
  std::fprintf(stderr, "tq4sim: no display to open the window on (%s); without a desktop, run: xvfb-run tq4sim\n",
               why.c_str());
  std::_Exit(1);
}

// The value of Qt's option -name (or --name) on the command line; empty when not given.
std::string QtOptionValue(int argc, char** argv, std::string_view name) {
  for (int i = 1; i + 1 < argc; ++i) {
    std::string_view arg(argv[i]);
    arg.remove_prefix(arg.starts_with("--") ? 2 : arg.starts_with("-") ? 1 : 0);
    if (argv[i][0] == '-' && arg == name) return argv[i + 1];
  }
  return "";
}

// True when the platform is chosen explicitly (QT_QPA_PLATFORM=offscreen, -platform vnc):
// then it need not be a display, and Qt says itself what goes wrong.
bool PlatformChosen(int argc, char** argv) {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !QtOptionValue(argc, argv, "platform").empty();
}

// The X display the window opens on, as the user named it: Qt's -display option, else
// DISPLAY; empty when neither is given.
std::string DisplayName(int argc, char** argv) {
  const std::string given = QtOptionValue(argc, argv, "display");
  if (!given.empty()) return "-display " + given;
  const std::string variable = qEnvironmentVariable("DISPLAY").toStdString();
  return variable.empty() ? "" : "DISPLAY=" + variable;
}
int savedArgc = 0;
char** savedArgv = nullptr;

// While the application object is made, Qt's messages are held back. The X platform's "could
// not connect to display" turns the fatal message that follows into the one line; any other
// fatal start-up message is shown as Qt words it, after the messages held back, and ends with
// status 1 rather than an abort. Made without fault, the held messages are shown as usual.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
QtMessageHandler qtMessages = nullptr;
std::vector<HeldMessage> heldMessages;
bool displayRefused = false;

void ShowHeldMessages() {
  for (const HeldMessage& held : heldMessages) {
    const QMessageLogContext context(nullptr, 0, nullptr, held.category.c_str());
    qtMessages(held.type, context, held.text);
  }
  heldMessages.clear();
}

void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const std::string category = context.category != nullptr ? context.category : "";
  if (category == "qt.qpa.xcb" && message.startsWith(QStringLiteral("could not connect to display"))) {
    displayRefused = true;
  }
  if (type != QtFatalMsg) {
    heldMessages.push_back({type, category, message});
    return;
  }
  if (displayRefused) {
    const std::string display = DisplayName(savedArgc, savedArgv);
    NoDisplay(display.empty() ? "DISPLAY is not set" : display + " cannot be opened");
  }
  ShowHeldMessages();
  qtMessages(type, context, message);
  std::_Exit(1);
}

struct Options {
  bool Help = false;
  bool Version = false;
  std::string Record;
  std::string Play;
  std::string Listen;
  std::string ListenIdle;
  std::string ListenFolder;
  std::string GFrom;
  std::string GSmooth;
  UiLanguage Language = LanguageFromEnvironment();
};

enum OptionId { HELP, VERSION, RECORD, PLAY, LISTEN, LISTEN_IDLE, LISTEN_FOLDER, G_FROM, G_SMOOTH, LANG };

// The options, with what the value of each is; Qt's own options pass through to Qt.
constexpr OptionRule OPTIONS[] = {
    {"help", 'h', {}, HELP},
    {"version", 0, {}, VERSION},
    {"record", 0, {"a file", "un fichier"}, RECORD},
    {"play", 0, {"a file", "un fichier"}, PLAY},
    {"listen", 0, {"a socket path or tcp:127.0.0.1:PORT", "un chemin de socket ou tcp:127.0.0.1:PORT"}, LISTEN},
    {"listen-idle", 0, {"a number of seconds", "un nombre de secondes"}, LISTEN_IDLE},
    {"listen-folder", 0, {"a folder", "un dossier"}, LISTEN_FOLDER},
    {"g-from", 0, {"udp:PORT", "udp:PORT"}, G_FROM},
    {"g-smooth", 0, {"a number of values", "un nombre de valeurs"}, G_SMOOTH},
    {"lang", 0, {"en or fr", "en ou fr"}, LANG},
};

// False, with the problem in options->Language, when the command line is not understood.
bool ReadOptions(int argc, char** argv, Options* options, std::string* problem) {
  CommandLine line;
  const bool read =
      ReadCommandLine(argc, argv, {.Options = OPTIONS, .TakesOperands = false, .PassThrough = QT_OPTIONS}, &line);
  if (!read) {
    // A --lang read before the fault chooses the language of the refusal.
    for (const GivenOption& given : line.Options) {
      if (given.Id == LANG) ReadLanguage(given.Value, &options->Language);
    }
    *problem = line.ProblemIn(options->Language);
    return false;
  }
  for (const GivenOption& given : line.Options) {
    switch (given.Id) {
      case HELP: options->Help = true; break;
      case VERSION: options->Version = true; break;
      case RECORD: options->Record = given.Value; break;
      case PLAY: options->Play = given.Value; break;
      case LISTEN: options->Listen = given.Value; break;
      case LISTEN_IDLE: options->ListenIdle = given.Value; break;
      case LISTEN_FOLDER: options->ListenFolder = given.Value; break;
      case G_FROM: options->GFrom = given.Value; break;
      case G_SMOOTH: options->GSmooth = given.Value; break;
      case LANG:
        if (!ReadLanguage(given.Value, &options->Language)) {
          *problem = options->Language == UiLanguage::French ? "--lang attend en ou fr, pas « " + given.Value + " »"
                                                              : "--lang takes en or fr, not '" + given.Value + "'";
          return false;
        }
        break;
    }
  }
  return true;
}

// Ctrl+C and SIGTERM while recording close the window as a click on its close button does,
// so the recording gets its final state. The handler only writes a byte; the window reads it
// in its event pump.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void CloseOnSignals(TForm1& window) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
    window.close();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // SIGHUP too: the terminal the simulator was started from closing.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// The record file is the file to be played (the same file through any path or link):
// recording would empty it before it is played.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// When the X connection is lost, Qt ends the application with exit(1) from inside its event
// loop: the recording still gets its final state, from the window as it was.
WindowRecorder* recorderAtExit = nullptr;
void FinishRecordingAtExit() {
  if (recorderAtExit != nullptr) recorderAtExit->Finish(true);
}

// Another X client may destroy the window (xdotool windowclose, a window manager's kill):
// the application then ends as a close does, instead of running on with no window.
class WindowDestroyedFilter final : public QAbstractNativeEventFilter {
 public:
  explicit WindowDestroyedFilter(TForm1& window) : window_(window) {}
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    // The X protocol's DestroyNotify: code 17, the destroyed window at byte 8.
    const auto* bytes = static_cast<const uint8_t*>(message);
    if ((bytes[0] & 0x7F) != 17) return false;
    uint32_t destroyed = 0;
    std::memcpy(&destroyed, bytes + 8, sizeof destroyed);
    if (window_.testAttribute(Qt::WA_WState_Created) && destroyed == window_.winId() && !window_.Closing()) {
      QTimer::singleShot(0, &window_, [this] { window_.close(); });
    }
    return false;
  }

 private:
  TForm1& window_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string problem;
  savedArgc = argc;
  savedArgv = argv;
  // A file size limit reached while recording is a write error the window reports, not a
  // signal that ends the session unrecorded.
  std::signal(SIGXFSZ, SIG_IGN);
  if (!ReadOptions(argc, argv, &options, &problem)) {
    std::fputs(CommandLineRefusal("tq4sim", problem, options.Language).c_str(), stderr);
    return 2;
  }
  if (options.Help) {
    std::fputs(SimulatorHelp(options.Language).c_str(), stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("tq4sim %s\n", TQ4_VERSION);
    return 0;
  }
  if (!options.Play.empty() && !options.Record.empty() && SameFile(options.Play, options.Record)) {
    std::fprintf(stderr, "tq4sim: --record '%s' is the file --play '%s' plays: recording would empty it; record to another file\n",
                 options.Record.c_str(), options.Play.c_str());
    return 2;
  }
  if (!options.Play.empty()) {
    // Read and checked now, so a wrong file is told before any window opens.
    Scenario scenario;
    std::string problems;
    if (!WindowPlayer::Load(options.Play, scenario, &problems)) {
      std::fputs(problems.c_str(), stderr);
      return 2;
    }
  }

  if (!PlatformChosen(argc, argv) && DisplayName(argc, argv).empty() &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
  }

  std::unique_ptr<TApplication> app;
  qtMessages = qInstallMessageHandler(StartupMessages);
  const auto startupDone = [] {
    qInstallMessageHandler(qtMessages);
    ShowHeldMessages();
  };
  try {
    app = std::make_unique<TApplication>(argc, argv);
    startupDone();
    // The window's language (--lang, else the desktop's locale), before anything shows a word.
    SetWindowLanguage(options.Language);
  } catch (const std::exception& error) {
    startupDone();
    // Without an application object there is no message box to show it in.
    std::fprintf(stderr, "tq4sim: %s\n", error.what());
    return 1;
  }

  // Each job the options ask for is opened before the window, so a file that cannot be
  // created, a socket in use or a port taken is told at once.
  const auto opened = [](bool ok, const std::string& why) {
    if (!ok) std::fprintf(stderr, "tq4sim: %s\n", why.c_str());
    return ok;
  };
  WindowRecorder recorder;
  if (!options.Record.empty() && !opened(recorder.Open(options.Record, &problem), problem)) return 2;
  ControlServer server;
  if (!options.ListenIdle.empty()) {
    const std::string& idle = options.ListenIdle;
    if (idle.size() > 6 || !std::all_of(idle.begin(), idle.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(idle) < 1) {
      opened(false, "--listen-idle takes a number of seconds from 1 to 999999");
      return 2;
    }
    server.SetIdleSeconds(std::stoi(idle));
  }
  if (!options.ListenFolder.empty() && !opened(server.SetFolder(options.ListenFolder, &problem), problem)) return 2;
  if (!options.Listen.empty() && !opened(server.Listen(options.Listen, &problem), problem)) return 2;
  if (!server.TokenPath().empty()) {
    std::fprintf(stderr, "tq4sim: %s needs 'auth TOKEN' first; the token is in %s (for this user alone)\n",
                 server.Where().toLocal8Bit().constData(), server.TokenPath().c_str());
  }
  LiveFeed feed;
  if (!options.GFrom.empty() && !opened(feed.Open(options.GFrom, &problem), problem)) return 2;
  if (!options.GSmooth.empty()) {
    const std::string& count = options.GSmooth;
    if (count.size() > 3 || !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(count) < 1 || std::stoi(count) > LiveFeed::MAX_SMOOTHING) {
      opened(false, "--g-smooth takes a number of values from 1 to 600");
      return 2;
    }
    feed.SetSmoothing(std::stoi(count));
  }

  try {
    TForm1 window;
    // The LCD and the LED as a screen reader sees them, and what it is told as they change.
    MakeLcdAccessible(window, window.Image1, window.StatusBar1);
    // Scenarios and G profiles: --play, and files dropped on the window.
    WindowPlayer player(window, std::cout, std::cerr);
    window.OnFileDropped([&player](const QString& file) { player.Dropped(file); });
    WindowDestroyedFilter destroyed(window);
    app->installNativeEventFilter(&destroyed);
    // Only while the window lives: an exception ending it leaves nothing to finish from.
    struct AtExitWhileTheWindowLives {
      ~AtExitWhileTheWindowLives() { recorderAtExit = nullptr; }
    } atExit;
    if (!options.Record.empty()) {
      recorder.Attach(window, std::cerr);
      recorderAtExit = &recorder;
      std::atexit(FinishRecordingAtExit);
    }
    // Ctrl+C, SIGTERM and SIGHUP close the window, so a recording gets its final state and
    // the socket file is removed.
    if (!options.Record.empty() || !options.Listen.empty()) CloseOnSignals(window);
    if (!options.Listen.empty()) server.Attach(window);
    if (!options.GFrom.empty()) feed.Attach(window);
    window.show();
    if (!options.Play.empty()) player.PlayFile(QString::fromLocal8Bit(options.Play.c_str()));
    if (!window.FaceError().isEmpty()) {
      QMessageBox::warning(&window, window.windowTitle(),
                           TForm1::tr("The face picture could not be decoded (%1). A plain face is shown instead.")
                               .arg(window.FaceError()));
    }
    const int status = app->exec();
    feed.Close();
    server.Close();
    // A recording that could not be written whole was told at once; the status says so too.
    return status == 0 && recorder.Failed() ? 1 : status;
  } catch (const std::exception& error) {
    TApplication::ShowException(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    TApplication::ShowException(TApplication::tr("An unknown error occurred."));
  }
  return 1;
}
