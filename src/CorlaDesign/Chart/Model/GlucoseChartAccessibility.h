#pragma once

#include "CorlaDesign/Chart/Model/GlucoseChartModel.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <vector>

namespace corla {

/// What the chart tells assistive technology: a spoken summary of the period shown, and a
/// description of its data (two numeric axes and one continuous series of labelled points)
/// from which an audio graph or a data table can be made.
struct GlucoseChartAccessibility {
    struct Axis {
        QString title;
        double lower = 0;
        double upper = 0;
        std::vector<double> gridlines;
        /// How a value on this axis is read out.
        std::function<QString(double)> describe;
    };
    struct DataPoint {
        /// Seconds since 2001-01-01 00:00 UTC.
        double x = 0;
        double y = 0;
        QString label;

        friend bool operator==(const DataPoint&, const DataPoint&) = default;
    };
    struct Series {
        QString name;
        bool isContinuous = true;
        std::vector<DataPoint> points;
    };
    struct Descriptor {
        QString title;
        QString summary;
        Axis xAxis;
        Axis yAxis;
        std::vector<Series> series;
    };

    GlucoseChartModel model;
    QLocale locale;
    /// The clock that times are read in.
    QTimeZone timeZone = QTimeZone::systemTimeZone();

    /// "Last 3 hours. Lowest 82 milligrams per deciliter, highest 190 …, 74% in range.
    /// Latest 112 …, in range, at 9:41 AM. One gap in readings."
    static QString summary(const GlucoseChartModel& model, const QLocale& locale,
                           const QTimeZone& timeZone = QTimeZone::systemTimeZone());

    /// A new description of the chart's data each time it is asked.
    Descriptor makeChartDescriptor() const;
};

} // namespace corla
