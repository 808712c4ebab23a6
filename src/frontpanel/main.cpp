// SPDX-License-Identifier: MIT
// The simulator: the application object, the window, the event loop. The instrument is
// off until ON is clicked. Exit status 0 when the window is closed, 1 after an error.
#include <QMessageBox>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontpanel/Application.h"
#include "frontpanel/Pcmain.h"
#include "Version.h"

namespace {

// Where no display can be opened (an SSH session, a container) the window cannot start. Qt
// would abort with a core dump and advise reinstalling; one line says what is wrong instead.
[[noreturn]] void NoDisplay(const std::string& why) {
  std::fprintf(stderr, "tq4sim: no display to open the window on (%s); without a desktop, run: xvfb-run tq4sim\n",
               why.c_str());
  std::_Exit(1);
}

// True when the platform is chosen explicitly (QT_QPA_PLATFORM=offscreen, -platform vnc):
// then it need not be a display, and Qt says itself what goes wrong.
bool PlatformChosen(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    return true;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "-platform" || arg == "--platform") {
      return true;
    }
  }
  return false;
}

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
    const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
    NoDisplay(display.empty() ? "DISPLAY is not set" : "DISPLAY=" + display + " cannot be opened");
  }
  ShowHeldMessages();
  qtMessages(type, context, message);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  // --version needs no display.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("tq4sim %s\n", TQ4_VERSION);
    return 0;
  }
  if (!PlatformChosen(argc, argv) && qEnvironmentVariableIsEmpty("DISPLAY") &&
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
  } catch (const std::exception& error) {
    startupDone();
    // Without an application object there is no message box to show it in.
    std::fprintf(stderr, "tq4sim: %s\n", error.what());
    return 1;
  }

  try {
    TForm1 window;
    window.show();
    if (!window.FaceError().isEmpty()) {
      QMessageBox::warning(&window, window.windowTitle(),
                           QStringLiteral("The face picture could not be decoded (%1). "
                                          "A plain face is shown instead.")
                               .arg(window.FaceError()));
    }
    return app->exec();
  } catch (const std::exception& error) {
    TApplication::ShowException(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    TApplication::ShowException(QStringLiteral("An unknown error occurred."));
  }
  return 1;
}
