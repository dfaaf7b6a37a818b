// A series a window draws into, followed through the chart editor. The
// editor may delete the series or change its type, which frees it and puts
// a new series of the other type in its place under its name. The window
// asks for the series each time it draws: Get() answers what the chart now
// holds under that name (the replacement after a type change) and nullptr
// once no series of that name is left (deleted), so a window never writes
// into a freed series and stops drawing one the operator removed. The
// follower hears of the series leaving through the chart's series events
// and of the series or the chart being freed through free notifications;
// any number of followers listen on one chart. Window thread only.
#pragma once

#include <memory>
#include <string>

namespace qmx {

class TChartSeries;
class TCustomAxisPanel;

class TFollowedSeries {
public:
    TFollowedSeries();
    ~TFollowedSeries();
    TFollowedSeries(const TFollowedSeries&) = delete;
    TFollowedSeries& operator=(const TFollowedSeries&) = delete;
    // A moved-from follower holds no series.
    TFollowedSeries(TFollowedSeries&&) noexcept;
    TFollowedSeries& operator=(TFollowedSeries&&) noexcept;

    // Follows series, which is on a chart, from now on; a series without a
    // name is not found again once replaced.
    void Follow(TChartSeries& series);
    // The series drawn into now, nullptr when there is none.
    TChartSeries* Get() const;
    // The series when it is of class T (nullptr for another type).
    template <class T>
    T* As() const {
        return dynamic_cast<T*>(Get());
    }
    explicit operator bool() const { return Get() != nullptr; }
    // 0 without a series.
    int PointCount() const;
    // Nothing without a series.
    void ClearPoints() const;
    // The new point's index; -1 without a series.
    int AddPointXY(double x, double y) const;
    // A 3D series takes the point whole, a series of another type its X and
    // Y; the new point's index, -1 without a series.
    int AddPointXYZ(double x, double y, double z) const;
    // Nothing without a series.
    void SetActive(bool active) const;

private:
    class TWatch;
    std::unique_ptr<TWatch> watch_;
};

// A series made by new and followed: the follower frees whatever series it
// then holds (the replacement after a type change) when it goes, so a
// series the editor freed is never freed twice. For series that no owner
// frees.
class TOwnedFollowedSeries : public TFollowedSeries {
public:
    TOwnedFollowedSeries() = default;
    ~TOwnedFollowedSeries();
    TOwnedFollowedSeries(TOwnedFollowedSeries&&) noexcept = default;
    TOwnedFollowedSeries& operator=(TOwnedFollowedSeries&&) = delete;
};

}  // namespace qmx
