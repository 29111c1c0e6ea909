#include "analysis/network/element_path.h"

#include <cmath>

#include "analysis/network/network_analysis.h"

namespace zembro {

std::vector<PathStep> ElementPath(const Network& network, double frequencyGHz) {
    return ElementPath(network, frequencyGHz, {network.LoadOhms, 0});
}

std::vector<PathStep> ElementPath(const Network& network, double frequencyGHz, std::complex<double> loadOhms) {
    using Complex = std::complex<double>;
    std::vector<PathStep> path;
    const double omega = AngularFrequency(frequencyGHz);
    if (!(omega > 0) || !std::isfinite(omega) || !(loadOhms.real() > 0) || !std::isfinite(loadOhms.real()) ||
        !std::isfinite(loadOhms.imag())) {
        return path;
    }
    Complex z = loadOhms;
    path.push_back({PathStep::LoadPoint, BranchPlacement::Series, 0, z});
    for (std::size_t k = network.Branches.size(); k-- > 0;) {
        const Branch& b = network.Branches[k];
        const double si = SiValue(b);
        // An inductor's reactance omega L and a capacitor's -1 / (omega C); as
        // admittances, a capacitor's susceptance omega C and an inductor's -1 / (omega L).
        double x = 0;
        if (b.Placement == BranchPlacement::Series) {
            x = b.Kind == 'L' ? omega * si : -1 / (omega * si);
            if (!std::isfinite(x)) break;
            z += Complex(0, x);
        } else {
            x = b.Kind == 'C' ? omega * si : -1 / (omega * si);
            if (!std::isfinite(x)) break;
            const Complex y = 1.0 / z + Complex(0, x);
            if (y == Complex(0, 0)) break;  // the line resonated open
            z = 1.0 / y;
        }
        if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) break;
        path.push_back({k, b.Placement, x, z});
    }
    return path;
}

}  // namespace zembro
