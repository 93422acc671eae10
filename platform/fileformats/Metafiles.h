#pragma once
// Windows metafiles (.WMF) rendered into an image. The picture is the file's
// frame (the placeable header's rectangle, else the window's extent) at 96
// dots per inch; what is drawn outside the frame is cut. No widget: plain Qt Gui.
//
// The renderer library can spin for ever or allocate without bound on bytes it
// was never meant to see; render() refuses what is known to do so, and
// RenderWorker plays the rest in a process of its own, bounded in time and
// memory, so that nothing it does can freeze the program.

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace Metafiles {

// Pictures are never made larger than this on either side...
inline constexpr int MaxSide = 8192;
// ...nor of more pixels than the picture reader allows (128 MB at 4 bytes a pixel).
inline constexpr qint64 MaxPixels = 128LL * 1024 * 1024 / 4;

// The picture's own size in pixels: its frame at 96 dots per inch. Nothing
// when the file is no metafile the renderer plays; an empty size when it has
// neither a placeable header nor a window extent (its size is then that of
// what it draws, known only once rendered).
std::optional<QSize> pictureSize(const QString& path);

// The size a picture of its own size `own` is made at: its own size when it
// is within the bounds above, else fitted into `page` (or, without a page,
// into the bounds), keeping its shape.
QSize renderedSize(QSize own, QSize page);

// Renders the file in this process, at renderedSize(own size, page). Nothing
// when the file is missing or is not a metafile the renderer plays.
std::optional<QImage> render(const QString& path, QSize page = {});

// Renders files in a worker process: the program started is the renderer
// beside this one (see rendererProgram()), which runs render() and hands the
// pixels back. One file at a time; starting another abandons the one before.
class RenderWorker {
public:
    using Finished = std::function<void(std::optional<QImage>)>;

    // What a rendering may take before it is stopped and the picture refused.
    static constexpr std::chrono::milliseconds TimeBound{5000};
    // The address space the worker may use.
    static constexpr quint64 MemoryBound = 1ULL << 30;

    // The worker's process and timer become children of owner.
    explicit RenderWorker(QObject* owner);
    ~RenderWorker();
    RenderWorker(const RenderWorker&) = delete;
    RenderWorker& operator=(const RenderWorker&) = delete;

    // Starts rendering path; finished is called once, from the event loop,
    // with the picture or with nothing (refused, failed, or over a bound).
    void start(const QString& path, QSize page, Finished finished);
    // Abandons the rendering under way, if any: its finished is not called.
    void cancel();
    bool busy() const;

    // The same, waiting for the result (for tests and tools without a window).
    static std::optional<QImage> renderAndWait(const QString& path, QSize page = {});

private:
    struct Job;
    QObject* m_owner;
    std::unique_ptr<Job> m_job;
};

// The renderer program's path: beside the running program, in the
// installation's helper folder, or where the build put it.
QString rendererProgram();
// Tests put another program in its place (an empty path: the real one again).
void setRendererProgramForTesting(const QString& program);

// The renderer program's work: renders argv-given path and page size and writes
// the picture to standard output. Returns the process's exit status.
int runRenderer(int argc, char** argv);

}  // namespace Metafiles
