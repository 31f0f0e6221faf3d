#include "analyses/hypergeometrique.hpp"

#include <cmath>
#include <numbers>

// The logarithm of one term of the hypergeometric law follows Loader's saddle-point form of
// the binomial ("Fast and accurate computation of binomial probabilities", 2000), as R's
// dhyper does: each factor is written as Stirling's error and a deviance that are small when
// the numbers are large, so nothing subtracts two logarithms of factorials of a billion.
// The C library's lgamma would lose the last digits of a score there; no library at hand
// gives the logarithm of a hypergeometric tail (Boost.Math's gives the probability itself,
// which underflows past 10^-308).

namespace {

constexpr double LN_2PI = 1.837877066409345483560659472811;

// log(n!) - log(sqrt(2πn) (n/e)^n).
double Erreur_de_stirling(double n)
{
    if (n <= 15.0) {
        int signe = 0;
        return lgamma_r(n + 1.0, &signe) - (n + 0.5) * std::log(n) + n - LN_2PI / 2.0;
    }
    constexpr double S0 = 1.0 / 12.0;
    constexpr double S1 = 1.0 / 360.0;
    constexpr double S2 = 1.0 / 1260.0;
    constexpr double S3 = 1.0 / 1680.0;
    constexpr double S4 = 1.0 / 1188.0;
    const double nn = n * n;
    if (n > 500.0)
        return (S0 - S1 / nn) / n;
    if (n > 80.0)
        return (S0 - (S1 - S2 / nn) / nn) / n;
    if (n > 35.0)
        return (S0 - (S1 - (S2 - S3 / nn) / nn) / nn) / n;
    return (S0 - (S1 - (S2 - (S3 - S4 / nn) / nn) / nn) / nn) / n;
}

// x log(x / m) + m - x, without the cancellation of its terms when x is near m.
double Deviance(double x, double m)
{
    if (std::fabs(x - m) < 0.1 * (x + m)) {
        double v = (x - m) / (x + m);
        double s = (x - m) * v;
        double ej = 2.0 * x * v;
        v *= v;
        for (int j = 1; j < 1000; ++j) {
            ej *= v;
            const double suivant = s + ej / (2 * j + 1);
            if (suivant == s)
                return suivant;
            s = suivant;
        }
        return s;
    }
    return x * std::log(x / m) + m - x;
}

// log of the binomial probability of x among n at p (q = 1 - p, both given exactly).
double Log_binomiale(double x, double n, double p, double q)
{
    if (x == 0.0) {
        if (n == 0.0)
            return 0.0;
        return p < 0.1 ? -Deviance(n, n * q) - n * p : n * std::log(q);
    }
    if (x == n)
        return q < 0.1 ? -Deviance(n, n * p) - n * q : n * std::log(p);
    const double lc = Erreur_de_stirling(n) - Erreur_de_stirling(x) - Erreur_de_stirling(n - x) - Deviance(x, n * p)
        - Deviance(n - x, n * q);
    const double lf = LN_2PI + std::log(x) + std::log1p(-x / n);
    return lc - 0.5 * lf;
}

// log P(X = x): x of the t drawn are the word.  With p = t/T the binomial factors of the
// law's three binomial coefficients share one saddle point.
double Log_terme(double x, double t, double F, double T)
{
    const double p = t / T;
    const double q = (T - t) / T;
    return Log_binomiale(x, F, p, q) + Log_binomiale(t - x, T - F, p, q) - Log_binomiale(t, T, p, q);
}

// The sum of the terms from x on, away from the mode, relative to the first: each term is
// the one before times a ratio of counts, until they no longer change the sum.  Up walks to
// min(t, F), down to max(0, t + F - T).
double Somme_relative(double x, double t, double F, double T, bool vers_le_haut)
{
    const double borne = vers_le_haut ? std::fmin(t, F) : std::fmax(0.0, t + F - T);
    double somme = 1.0;
    double terme = 1.0;
    while (x != borne) {
        double rapport = 0;
        if (vers_le_haut) {
            rapport = (F - x) * (t - x) / ((x + 1.0) * (T - F - t + x + 1.0));
            x += 1.0;
        } else {
            rapport = x * (T - F - t + x) / ((F - x + 1.0) * (t - x + 1.0));
            x -= 1.0;
        }
        terme *= rapport;
        somme += terme;
        if (rapport < 1.0 && terme < somme * 1e-17)
            break;
    }
    return somme;
}

}  // namespace

double Attendu(std::uint64_t t, std::uint64_t F, std::uint64_t T)
{
    return T == 0 ? 0.0 : static_cast<double>(t) * static_cast<double>(F) / static_cast<double>(T);
}

double Specificite(std::uint64_t f, std::uint64_t t, std::uint64_t F, std::uint64_t T)
{
    // A law that can give one count only: that count, certain.
    if (F == 0 || F == T || t == 0 || t == T)
        return 0.0;
    const double x = static_cast<double>(f);
    const double dt = static_cast<double>(t);
    const double dF = static_cast<double>(F);
    const double dT = static_cast<double>(T);
    // f >= t·F/T, in integers: the quotient's rounding must not choose the tail.
    const bool au_dessus = static_cast<unsigned __int128>(f) * T >= static_cast<unsigned __int128>(t) * F;
    const double log_p = Log_terme(x, dt, dF, dT) + std::log(Somme_relative(x, dt, dF, dT, au_dessus));
    // A tail is a probability: rounding must not make it more than certain.
    const double log10_p = std::fmin(0.0, log_p / std::numbers::ln10);
    return au_dessus ? 0.0 - log10_p : log10_p;
}
