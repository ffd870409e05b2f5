// A container shown in a frame (offscreen unless QT_QPA_PLATFORM says
// otherwise) bound to a macro list of 10,000 and of 100,000 macros: the time
// to bind it (one record per macro and the first paint), and the time of one
// replace in the list with the repaint that follows. The bind grows with the
// list; the replace must not, so its ratio stays near 1.
//
//   bench_container [runs [small large]]     (defaults: 3 10000 100000)

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/tCmpstvn.hpp"
#include "platform/core/IVSequence.hpp"
#include "platform/window/ICanvas.hpp"
#include "platform/window/IContainerControl.hpp"
#include "platform/window/IFrameWindow.hpp"

namespace {

// The macros container's record: name and description of a macro.
class MacroRecord : public IVBContainerObject {
public:
  // The constructor registers the record with handleNotificationsFor on the macro and keeps a
  // pointer to it; measure's pool owns the macros and outlives every container, so the pointer
  // stays valid.
  explicit MacroRecord(tCompositeEvent& macro)
      : IVBContainerObject(macro.getName(), ISystemPointerHandle::warning), nameColumn(macro.getName()),
        detailColumn(macro.getDescription()), element(&macro) {
    handleNotificationsFor(macro);
  }
  // The destructor dereferences element, so the macro must still exist when the record is
  // destroyed.
  ~MacroRecord() override { stopHandlingNotificationsFor(*element); }
  // The two IContainerColumn objects in measure read these fields through pointers to members;
  // they are not copies the record refreshes.
  IString nameColumn, detailColumn;
  tCompositeEvent* element;
};

using Container = IVBContainerControl<tCompositeEvent*, IVSequence<tCompositeEvent*>, MacroRecord>;

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Times {
  // Both start at 1e9 so that the first run's std::min always takes that run's time.
  double bind = 1e9, replace = 1e9;
};

// Returns the best of runs, each with a fresh list, frame and container over the same pool of
// macros.
Times measure(int macros, int runs) {
  constexpr int replaces = 200;
  std::vector<std::unique_ptr<tCompositeEvent>> pool;
  // The pool holds macros + 200 entries: the first macros go into the list, and the rest replace
  // rows, e.g. indices 10000 to 10199 for 10,000 macros.
  for (int m = 0; m < macros + replaces; ++m)
    pool.push_back(std::make_unique<tCompositeEvent>("Macro " + std::to_string(m),
                                                     "Opens the tools of project " + std::to_string(m) + "."));
  Times best;
  for (int r = 0; r < runs; ++r) {
    // The list is declared before the container, so the container is destroyed first while the
    // list it is bound to still exists.
    IVSequence<tCompositeEvent*> list;
    for (int m = 0; m < macros; ++m) list.addAsLast(pool[static_cast<std::size_t>(m)].get());
    IFrameWindow frame(15000, nullptr, nullptr, IRectangle(IPoint(0, 0), ISize(441, 474)));
    ICanvas client(IFrameWindow::clientId, &frame, &frame);
    frame.setClient(&client);
    Container container(15002, &client, &client, IRectangle(IPoint(10, 10), ISize(304, 400)));
    IContainerColumn name(&MacroRecord::nameColumn), detail(&MacroRecord::detailColumn);
    container.showDetailsView();
    container.addColumn(&name);
    container.addColumn(&detail);
    // The frame is shown and its events processed before t0, so the empty window's first layout is
    // not part of the bind time.
    frame.show();
    QApplication::processEvents();

    auto t0 = std::chrono::steady_clock::now();
    container.setItems(&list);
    // Processing events inside the timed span puts the first paint of the rows into the bind time.
    QApplication::processEvents();
    auto t1 = std::chrono::steady_clock::now();
    // Selects the middle row outside any timing; the replaces go to that position and the nine
    // after it.
    container.setSelectedCollectionPosition(static_cast<unsigned long>(macros / 2));

    IVSequence<tCompositeEvent*>::Cursor cursor(list);
    auto t2 = std::chrono::steady_clock::now();
    for (int i = 0; i < replaces; ++i) {
      // i % 10 cycles over ten positions, e.g. 5000 to 5009 for 10,000 macros, so each of them is
      // replaced 20 times.
      list.setToPosition(static_cast<unsigned long>(macros / 2 + i % 10), cursor);
      // Index macros + i gives each of the 200 replaces a macro not yet in the list.
      list.replaceAt(cursor, pool[static_cast<std::size_t>(macros + i)].get());
      // Events are processed after every replace, so each repaint falls inside t2 to t3.
      QApplication::processEvents();
    }
    auto t3 = std::chrono::steady_clock::now();
    // A replace must keep the row count; on a mismatch the program exits before any time is
    // printed.
    if (container.objectCount() != static_cast<unsigned long>(macros)) {
      std::fprintf(stderr, "%lu rows for %d macros\n", container.objectCount(), macros);
      std::exit(1);
    }
    best.bind = std::min(best.bind, seconds(t1 - t0));
    // The per-replace mean is the total divided by 200, and the best run is kept.
    best.replace = std::min(best.replace, seconds(t3 - t2) / replaces);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is constructed, because the platform is chosen then; a value already
  // in the environment is left as it is.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // atoi gives 0 for text that is not a number, and the max raises it to 1.
  const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);
  // Both sizes are read only when both are given; with runs alone, the defaults stay.
  const int smallSize = std::max(1, argc > 3 ? std::atoi(argv[2]) : 10000);
  const int largeSize = std::max(1, argc > 3 ? std::atoi(argv[3]) : 100000);
  const Times small = measure(smallSize, runs);
  const Times large = measure(largeSize, runs);
  std::printf(" macros       bind s    one replace s\n");
  std::printf("%7d  %11.4f  %15.7f\n", smallSize, small.bind, small.replace);
  std::printf("%7d  %11.4f  %15.7f\n", largeSize, large.bind, large.replace);
  std::printf("ratio %d / %d:  bind %.2f  replace %.2f\n", largeSize, smallSize, large.bind / small.bind,
              large.replace / small.replace);
  return 0;
}
