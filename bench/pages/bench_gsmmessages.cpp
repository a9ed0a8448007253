// Building the GSM module's messages page: its 28 event categories with seven bound controls
// each, made from the event table, then turned into collapsed categories and shown.
//
// Printed: the time to create the page (constructor and categories), to lay it out and show
// it, and the worst and mean of the given number of rounds (10 by default). The goal: well
// under half a second for the whole page; the exit status is 0 when the worst round takes
// less than 250 ms, 1 otherwise.

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "pages/gsmmessages.h"
#include "widgets/categorypanels.h"

using namespace korvan;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    constexpr double GoalMs = 250;

    QWidget window;
    window.resize(700, 900);
    window.show();
    std::vector<double> built;
    std::vector<double> total;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto *page = new TGSMMessages(&window, 3);
        page->setObjectName(QStringLiteral("GSMMessages"));
        page->FinishCreate(QColor(0xF0, 0xF0, 0xF0));
        built.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        page->resize(window.size());
        page->show();
        QApplication::processEvents();
        total.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (!page->CategoryPanels() || page->CategoryPanels()->Count() != 28) {
            std::printf("the page has no 28 categories\n");
            return 1;
        }
        delete page;
    }
    auto mean = [](const std::vector<double> &v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return sum / static_cast<double>(v.size());
    };
    const double worst = *std::max_element(total.begin(), total.end());
    std::printf("messages page, %d rounds: built mean %.1f ms (worst %.1f ms); built and shown "
                "mean %.1f ms, worst %.1f ms; goal under %.0f ms: %s\n",
                rounds, mean(built), *std::max_element(built.begin(), built.end()), mean(total),
                worst, GoalMs, worst < GoalMs ? "met" : "NOT met");
    return worst < GoalMs ? 0 : 1;
}
