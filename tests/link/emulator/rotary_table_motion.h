// The head emulator's count for a reflector on a rotary table: the table's
// position (5 degrees a step, as the stand-in table on a pseudo-terminal
// reports it) turns the reflector's arm, and the beam reads the arm's
// travel along it. An arm of radius R at angle beta from the beam's normal
// moves the reflector by R (sin(beta + a) - sin(beta)) when the table turns
// by a; the count is that travel in quarter wavelengths of the head's
// vacuum wavelength (the air's few parts per million are left to the
// program's compensation). The axis under test may turn the whole set-up.
#pragma once

#include <cmath>
#include <functional>
#include <numbers>

#include "link/head_simulator.h"

namespace qmx::test {

struct TRotaryReflector {
    double RadiusMm = 51.0;
    double BetaRad = 0.1;
    int StartPosition = 0;  // the table's position where the arm is at beta
};

// Travel along the beam (mm) when the arm has turned by a (rad).
inline double RotaryReflectorTravelMm(const TRotaryReflector& r, double a) {
    return r.RadiusMm * (std::sin(r.BetaRad + a) - std::sin(r.BetaRad));
}

// A motion source for THeadSimulator::SetMotionSource over the table's
// position (read at every pass) and, when given, the angle (degrees) the
// axis under test has turned at a tick of the head's clock: the arm turns
// with the table and against the axis, so the program's angle, the laser's
// part plus the table's steps, is the axis' angle.
inline TMotionSource RotaryTableMotion(TRotaryReflector reflector, std::function<int()> position,
                                       std::function<double(uint64_t)> axisDegrees = {}) {
    return [reflector, position = std::move(position), axisDegrees = std::move(axisDegrees)](uint64_t tickMs) {
        const double wavelengthMm = kSimulatedVacuumWavelength / 1e6 * 1e-6;
        const double degree = std::numbers::pi / 180.0;
        const double axis = axisDegrees ? axisDegrees(tickMs) : 0.0;
        const double a = (position() - reflector.StartPosition) * 5.0 * degree - axis * degree;
        TSimulatedMotion m;
        m.Count = int32_t(std::lround(RotaryReflectorTravelMm(reflector, a) * 4 / wavelengthMm));
        return m;
    };
}

}  // namespace qmx::test
