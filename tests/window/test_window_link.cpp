// SPDX-License-Identifier: MIT
// The window as its jobs see it: their pump listeners run after the play's own hook in their
// order, whatever order they came in, and one removed while they run is skipped from then on;
// a file dropped on the window goes to whoever listens for drops, and none is taken without.
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "WindowFixture.h"

namespace {

struct ListenerCase {
  const char* Name;
  std::vector<int> Orders;  // listener i is added with Orders[i]
  int Remover;              // this listener removes Removed in the first pump (-1: none)
  int Removed;
  const char* FirstPump;  // 'H' for the play's hook, then the listeners' numbers
  const char* SecondPump;
};

const ListenerCase LISTENER_CASES[] = {
    {"in their order, equal ones as added", {50, 10, 30, 10}, -1, -1, "H1320", "H1320"},
    {"one removes itself", {10, 20, 30}, 1, 1, "H012", "H02"},
    {"one removes a later one", {10, 20, 30}, 0, 2, "H01", "H01"},
    {"one removes an earlier one", {10, 20, 30}, 2, 0, "H012", "H12"},
};

using WindowLinkTest = WindowTest;

TEST_F(WindowLinkTest, PumpListenersRunInTheirOrderAndMayBeRemovedWhileRunning) {
  for (const ListenerCase& c : LISTENER_CASES) {
    SCOPED_TRACE(c.Name);
    form = std::make_unique<TForm1>();
    form->SetPacing(false);
    std::string called;
    std::vector<int> ids(c.Orders.size());
    form->SetPumpHook([&called] { called += 'H'; });
    for (size_t i = 0; i < c.Orders.size(); ++i) {
      ids[i] = form->AddPumpListener(c.Orders[i], [&, i] {
        called += static_cast<char>('0' + i);
        if (static_cast<int>(i) == c.Remover) form->RemovePumpListener(ids[static_cast<size_t>(c.Removed)]);
      });
    }
    form->PumpEvents();
    EXPECT_EQ(called, c.FirstPump);
    called.clear();
    form->PumpEvents();
    EXPECT_EQ(called, c.SecondPump);
  }
}

struct DropCase {
  const char* Name;
  bool Listening;
  const char* File;
  bool Taken;
};

const DropCase DROP_CASES[] = {
    {"a scenario, listened for", true, "/tmp/flight.scn", true},
    {"a profile, listened for", true, "/tmp/pulls.csv", true},
    {"nobody listens", false, "/tmp/flight.scn", false},
};

TEST_F(WindowLinkTest, ADroppedFileGoesToWhoeverListens) {
  for (const DropCase& c : DROP_CASES) {
    SCOPED_TRACE(c.Name);
    QString told;
    form->OnFileDropped(c.Listening ? std::function<void(const QString&)>([&told](const QString& file) { told = file; })
                                    : nullptr);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromLatin1(c.File))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_EQ(enter.isAccepted(), c.Taken);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    EXPECT_EQ(told, c.Taken ? QString::fromLatin1(c.File) : QString());
  }
}

}  // namespace
