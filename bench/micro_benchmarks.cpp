// Micro-benchmarks of the interpreter's spine: node allocation, interning, parsing with
// tree building, the cost of one primitive call and one user procedure call; and of the
// raster engine: line drawing, flood fill and polygon fill.
#include "core/interpreter.h"
#include "core/node.h"
#include "core/parser.h"
#include "core/procedure_record.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "graphics/fill.h"
#include "graphics/line.h"
#include "graphics/perspective_solid.h"
#include "graphics/shapes.h"
#include "graphics/surface.h"
#include "prims/primitives.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace kestrel {
namespace {

// The initialiser of the local static runs once, so the first benchmark that needs the interpreter
// starts it, before its timed loop, and later calls find it ready whatever the order or selection
// of benchmarks. The graphics benchmarks do not call this.
void ensureInterpreter() {
    static bool ready = [] {
        registerPrimitiveLibraries();
        initInterpreter({});
        return true;
    }();
    (void)ready;
}

void NodeAllocateRelease(benchmark::State& state) {
    ensureInterpreter();
    for (auto _ : state) {
        NodeRef n = cons(kNil, kNil);
        // The reference taken here is the only one, and dropRef gives it up, so each pass is one
        // full life of a cell and the loop holds no memory from pass to pass.
        addRef(n);
        dropRef(n);
    }
}
BENCHMARK(NodeAllocateRelease);

void InternKnownWord(benchmark::State& state) {
    ensureInterpreter();
    // The word is made once, before the timing, and held by a reference across the loop, so only
    // the look-up is measured.
    NodeRef word = makeString("forward");
    addRef(word);
    for (auto _ : state)
        benchmark::DoNotOptimize(intern(word));
    dropRef(word);
}
BENCHMARK(InternKnownWord);

void InternNewWords(benchmark::State& state) {
    ensureInterpreter();
    long counter = 0;
    for (auto _ : state) {
        // The counter makes the text different on each pass of the loop: "name0", "name1" and so
        // on. Building that string is part of the measured time.
        std::string text = "name" + std::to_string(counter++);
        benchmark::DoNotOptimize(internText(text));
    }
}
BENCHMARK(InternNewWords);

void ParseAndBuildTrees(benchmark::State& state) {
    ensureInterpreter();
    // The source text is put together before the timed loop. For i = 7 the line is "print sum :x *
    // 2 7 [a b c]".
    std::string source;
    for (int i = 0; i < 10000; ++i)
        source += "print sum :x * 2 " + std::to_string(i) + " [a b c]\n";
    for (auto _ : state) {
        std::size_t start = 0;
        while (start < source.size()) {
            // A newline is found each time because the source ends with one; the last line leaves
            // start equal to the size, which ends the loop. Without that final newline, end would
            // be npos and end + 1 would wrap to 0, starting the text over for ever.
            std::size_t end = source.find('\n', start);
            NodeRef line = parseText(source.data() + start, end - start, true, PlainString);
            // The reference keeps the line alive while buildTree works on it; dropping it
            // afterwards makes the release of the line part of the measured cost.
            addRef(line);
            buildTree(line);
            dropRef(line);
            start = end + 1;
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(ParseAndBuildTrees)->Unit(benchmark::kMillisecond);

// One pass of `repeat` calling a primitive that outputs nothing.
void PrimitiveCall(benchmark::State& state) {
    ensureInterpreter();
    // The line is read once per pass and its body runs 100,000 times, so the reading hardly shows
    // in the time per call; the work of `repeat` itself is included.
    for (auto _ : state)
        runTopLevelLine("repeat 100000 [yield]");
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(PrimitiveCall)->Unit(benchmark::kMillisecond);

void UserProcedureCall(benchmark::State& state) {
    ensureInterpreter();
    // The library may enter this function several times while it settles the number of iterations;
    // the static keeps the definition to the first entry.
    static bool defined = [] {
        // A procedure's text is a list whose first member holds the inputs, here none, and whose
        // other members are the body's lines, here the single line [yield].
        NodeRef text = makeList(kNil, makeList(internText("yield")));
        addRef(text);
        NodeRef record = procedureFromText(text, kNil);
        setProcedure(internText("benchproc"), record);
        dropRef(text);
        // Trees and cached call sites are compared with the current generation, so starting a new
        // one after the definition makes what was built before it count as stale.
        newTreeGeneration();
        return true;
    }();
    (void)defined;
    // With the same count and the same inner primitive as PrimitiveCall, the difference between
    // the two results is the cost of entering and leaving a procedure.
    for (auto _ : state)
        runTopLevelLine("repeat 100000 [benchproc]");
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(UserProcedureCall)->Unit(benchmark::kMillisecond);

// Thin and wide pen lines in all directions across a 1000 x 1000 picture.
void LineDrawing(benchmark::State& state) {
    graphics::Picture picture(1000, 1000, graphics::kWhite);
    graphics::Pen pen;
    pen.width = int(state.range(0));
    long lines = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // Each line runs from the top row to the bottom one while its ends move in opposite
            // directions: i = 0 gives (0, 0) to (999, 999), i = 50 gives (500, 0) to (499, 999), i
            // = 99 gives (990, 0) to (9, 999). No end leaves the picture.
            graphics::PixelPoint from{i * 10, 0}, to{999 - i * 10, 999};
            graphics::drawLine(picture, from, to, pen);
        }
        lines += 100;
    }
    state.SetItemsProcessed(lines);
}
BENCHMARK(LineDrawing)->Arg(1)->Arg(5);

// Fills of the whole million-pixel picture, alternating two colours.
void FloodFill(benchmark::State& state) {
    graphics::Picture picture(1000, 1000, graphics::kWhite);
    bool dark = false;
    for (auto _ : state) {
        // Flipped before the fill, so the first pass paints black on the white picture and each
        // later one meets the opposite colour; a repeated colour would leave nothing to change.
        dark = !dark;
        auto result =
            graphics::fillSurface(picture, {500, 500}, dark ? graphics::kBlack : graphics::kWhite);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(FloodFill)->Unit(benchmark::kMillisecond);

// Filling a regular polygon of N sides, 800 pixels across, alternating two colours: the
// scan's cost per row should follow the sides crossing the row, not N.
void PolygonFill(benchmark::State& state) {
    graphics::Picture picture(1000, 1000, graphics::kWhite);
    const auto sides = static_cast<std::size_t>(state.range(0));
    std::vector<graphics::PixelPoint> vertices(sides);
    for (std::size_t i = 0; i < sides; ++i) {
        const double angle =
            6.283185307179586 * static_cast<double>(i) / static_cast<double>(sides);
        // The cast drops the fraction. With 4 sides the first two vertices are (900, 500) and
        // (500, 900); a radius of 400 about (500, 500) keeps the polygon inside the picture for
        // any N.
        vertices[i] = {static_cast<std::int64_t>(500 + 400 * std::cos(angle)),
                       static_cast<std::int64_t>(500 + 400 * std::sin(angle))};
    }
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        graphics::fillPolygon(picture, vertices, dark ? graphics::kBlack : graphics::kWhite);
        benchmark::DoNotOptimize(picture.row(500));
    }
}
BENCHMARK(PolygonFill)->Arg(4)->Arg(64)->Arg(1024);

// The perspective engine looking from the default eye at the origin.
graphics::TurtleState turtleAt(double x, double y, double z) {
    graphics::TurtleState t;
    t.x = x;
    t.y = y;
    t.z = z;
    return t;
}

// The perspective benchmarks call this before they give the solid any segment or polygon, so that
// all of them work with the same view.
void lookFromTheDefaultEye(graphics::TThreeDSolid& solid) {
    solid.enterPerspective(turtleAt(400, 400, 600), turtleAt(0, 0, 0), turtleAt(0, 0, 1000));
}

// Clipping and projecting 3D segments, a quarter of them partly out of view.
void PerspectiveClipAndProject(benchmark::State& state) {
    graphics::Surface surface(1000, 1000);
    graphics::TThreeDSolid solid(surface);
    lookFromTheDefaultEye(solid);
    long segments = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // A thousand steps of 0.00628 radians go round the circle about once, so the segments
            // point in all directions across the view.
            const double a = i * 0.00628;
            const graphics::Vec3 from{0.3 * std::cos(a), 0.3 * std::sin(a), 0};
            const graphics::Vec3 to{0.9 * std::cos(a + 1), 0.9 * std::sin(a + 1), 0.1};
            benchmark::DoNotOptimize(solid.clipAndProject(from, to));
        }
        segments += 1000;
    }
    state.SetItemsProcessed(segments);
}
BENCHMARK(PerspectiveClipAndProject);

// Filing the faces of a grid of 41 x 41 cubes (10,086 polygons), then painting them all.
void fileCubeGrid(graphics::TThreeDSolid& solid) {
    // A polygon is filed in a fixed order: polyStart, its corners one by one, then polyEnd with
    // the colour.
    const auto face = [&](std::initializer_list<graphics::Vec3> ring, graphics::Rgb colour) {
        solid.polyStart();
        for (const graphics::Vec3& v : ring)
            solid.capturePoint(v);
        solid.polyEnd(colour);
    };
    // The cubes stand 0.02 apart with edges of 0.012, which leaves gaps of 0.008 between
    // neighbours.
    const double s = 0.012;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
            const double x = i * 0.02 - 0.41;
            const double y = j * 0.02 - 0.41;
            // The largest index, 40, gives 240, so the colour parts fit in a byte without
            // wrapping.
            const graphics::Rgb c{std::uint8_t(6 * i), std::uint8_t(6 * j), 120};
            // The corners of each face go counter-clockwise as seen from outside the cube. Here
            // the first two edges run along +y and +x, whose cross product points to -z, out of
            // the bottom; keep this order when changing a face.
            face({{x, y, 0}, {x, y + s, 0}, {x + s, y + s, 0}, {x + s, y, 0}}, c);
            face({{x, y, s}, {x + s, y, s}, {x + s, y + s, s}, {x, y + s, s}}, c);
            face({{x, y, 0}, {x, y, s}, {x, y + s, s}, {x, y + s, 0}}, c);
            face({{x + s, y, 0}, {x + s, y + s, 0}, {x + s, y + s, s}, {x + s, y, s}}, c);
            face({{x, y, 0}, {x + s, y, 0}, {x + s, y, s}, {x, y, s}}, c);
            face({{x, y + s, 0}, {x, y + s, s}, {x + s, y + s, s}, {x + s, y + s, 0}}, c);
        }
}

void PerspectiveFileTenThousandPolygons(benchmark::State& state) {
    graphics::Surface surface(1000, 1000);
    graphics::TThreeDSolid solid(surface);
    lookFromTheDefaultEye(solid);
    for (auto _ : state) {
        // Emptying the solid first keeps each pass to one grid; otherwise the polygons would pile
        // up and later passes would measure a larger scene.
        solid.clearPolygons();
        fileCubeGrid(solid);
    }
    state.SetItemsProcessed(state.iterations() * solid.polygonCount());
}
BENCHMARK(PerspectiveFileTenThousandPolygons)->Unit(benchmark::kMillisecond);

void PerspectivePolyviewTenThousandPolygons(benchmark::State& state) {
    graphics::Surface surface(1000, 1000);
    graphics::TThreeDSolid solid(surface);
    lookFromTheDefaultEye(solid);
    // The grid is filed once, outside the timed loop, so the result covers polyView alone.
    fileCubeGrid(solid);
    for (auto _ : state)
        solid.polyView();
    state.SetItemsProcessed(state.iterations() * solid.polygonCount());
}
BENCHMARK(PerspectivePolyviewTenThousandPolygons)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrel

// This defines the program's main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
