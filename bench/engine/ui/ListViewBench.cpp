// Filling a list row by row, as a screen fills its member or ranking list from one message of 16,000 rows,
// against adding the same rows to a plain panel (the bare baseline), in the same run. "ratio" = list / panel;
// "doubling" = list time at twice the rows / list time (about 2 when filling is linear, 4 when quadratic).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"

namespace {

std::vector<engine::ui::WidgetPtr> rows(int n) {
    std::vector<engine::ui::WidgetPtr> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto row = engine::ui::Layout::create();
        row->setSize({600, 80});
        out.push_back(row);
    }
    return out;
}

// Seconds to fill a container with n rows and then draw once (the frame in which the rows first show).
template <typename Container, typename Add>
double fillAndDraw(int n, Add add) {
    auto items = rows(n);
    auto scene = engine::Scene::create();
    auto box = Container::create();
    box->setSize({640, 800});
    scene->addChild(box);
    const auto start = std::chrono::steady_clock::now();
    float y = 0;
    for (auto& row : items) {
        add(*box, row, y);
        y -= 80;
    }
    engine::NullRenderer renderer;
    engine::VisitState st;
    st.renderer = &renderer;
    st.cullRect = engine::Rect(0, 0, 640, 960);
    scene->visit(st, engine::Mat4::identity(), 255, engine::Color3B::white());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double fillList(int n) {
    return fillAndDraw<engine::ui::ListView>(
        n, [](engine::ui::ListView& list, const engine::ui::WidgetPtr& row, float) { list.pushBackCustomItem(row); });
}

// The baseline: the same rows placed by hand on a plain panel.
double fillPanel(int n) {
    return fillAndDraw<engine::ui::Layout>(n, [](engine::ui::Layout& panel, const engine::ui::WidgetPtr& row, float y) {
        row->setPosition(0, y);
        panel.addChild(row);
    });
}

void BM_FillListRowByRow(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(fillList(n));
    double list = 0, panel = 0;
    for (int i = 0; i < 3; ++i) {  // alternating, so that a busy machine slows both alike
        list += fillList(n);
        panel += fillPanel(n);
    }
    state.counters["ratio"] = list / panel;
    state.counters["doubling"] = fillList(2 * n) / (list / 3);
}
BENCHMARK(BM_FillListRowByRow)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
