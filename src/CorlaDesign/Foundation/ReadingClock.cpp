#include "CorlaDesign/Foundation/ReadingClock.h"

#include <cmath>

namespace corla {

ReadingAge ReadingAge::at(Date readingDate, Date now)
{
    double age = now - readingDate;
    if (!(age > 0)) {
        age = 0; // dated after `now`, or not a number
    }
    return {Freshness(readingDate, now), age};
}

Date ReadingAgeSchedule::next(Date previous) const
{
    const double a = previous - readingDate_;
    if (a < 0) {
        return readingDate_;
    }
    if (!std::isfinite(a)) {
        return previous; // a date that cannot move on: hand it back, never a NaN
    }
    const double minutes = std::floor(a / 60);
    Date next = readingDate_ + (minutes + 1) * 60;
    if (next <= previous) {
        // Rounding of large dates can land the sum on `previous` itself: never hand a date
        // out twice.
        next = readingDate_ + (minutes + 2) * 60;
    }
    return next;
}

Date ReadingAgeSchedule::Entries::operator()()
{
    const Date current = next_;
    next_ = schedule_.next(current);
    return current;
}

ReadingAgeSchedule::Entries ReadingAgeSchedule::entries(Date from, Mode) const { return Entries(*this, from); }

} // namespace corla
