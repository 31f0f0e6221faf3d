// The specificities against tails computed another way: exactly, in integers, for small
// counts, and by summing every term from its factorials in extended precision for large ones.
#include "analyses/hypergeometrique.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Entier = unsigned __int128;

Entier Binomial(std::uint64_t n, std::uint64_t k)
{
    if (k > n)
        return 0;
    Entier c = 1;
    for (std::uint64_t i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;  // exact: c is C(n - k + i, i) after each step
    return c;
}

// The score as its definition gives it, from the exact tail.
double Score_exact(std::uint64_t f, std::uint64_t t, std::uint64_t F, std::uint64_t T)
{
    const bool au_dessus = static_cast<Entier>(f) * T >= static_cast<Entier>(t) * F;
    Entier queue = 0;
    for (std::uint64_t x = 0; x <= std::min(t, F); ++x)
        if (au_dessus ? x >= f : x <= f)
            queue += Binomial(F, x) * Binomial(T - F, t - x);
    const long double log10_p
        = std::log10(static_cast<long double>(queue)) - std::log10(static_cast<long double>(Binomial(T, t)));
    return static_cast<double>(au_dessus ? -log10_p : log10_p);
}

long double Log_binomial(long double n, long double k)
{
    return std::lgammal(n + 1) - std::lgammal(k + 1) - std::lgammal(n - k + 1);
}

// Every term of the tail from its factorials, in long double, added in logarithms, until the
// terms stop counting.
double Score_somme(std::uint64_t f, std::uint64_t t, std::uint64_t F, std::uint64_t T)
{
    const bool au_dessus = static_cast<Entier>(f) * T >= static_cast<Entier>(t) * F;
    const long double total = Log_binomial(T, t);
    const std::int64_t bas = static_cast<std::int64_t>(t + F > T ? t + F - T : 0);
    const std::int64_t haut = static_cast<std::int64_t>(std::min(t, F));
    long double plus_grand = -INFINITY;
    long double somme = 0;  // relative to plus_grand
    for (std::int64_t x = static_cast<std::int64_t>(f); x >= bas && x <= haut; x += au_dessus ? 1 : -1) {
        const long double terme = Log_binomial(F, x) + Log_binomial(T - F, t - x) - total;
        if (terme > plus_grand) {
            somme = somme * std::exp(plus_grand - terme) + 1;
            plus_grand = terme;
        } else {
            somme += std::exp(terme - plus_grand);
        }
        if (terme < plus_grand - 60)
            break;
    }
    const long double log10_p = (plus_grand + std::log(somme)) / std::log(10.0L);
    return static_cast<double>(au_dessus ? -log10_p : log10_p);
}

TEST(Specificite, CommeLaQueueExacteDesPetitsComptes)
{
    // Every f, t and F of wholes up to 40 words: f = 0, f = F, f = t, a law of one value.
    for (std::uint64_t T = 1; T <= 40; ++T)
        for (std::uint64_t t = 0; t <= T; ++t)
            for (std::uint64_t F = 0; F <= T; ++F)
                for (std::uint64_t f = (t + F > T ? t + F - T : 0); f <= std::min(t, F); ++f)
                    ASSERT_NEAR(Specificite(f, t, F, T), Score_exact(f, t, F, T), 1e-9)
                        << "f=" << f << " t=" << t << " F=" << F << " T=" << T;
}

struct Grand {
    std::uint64_t f, t, F, T;
    double environ;  // the score, within 1 %, so that the case is known to reach it
};

TEST(Specificite, CommeLaSommeDesTermesDesGrandsComptes)
{
    const std::vector<Grand> cas = {
        {314, 100'000, 1'000, 1'100'000, 86.7},  // a word that a text uses much more than its corpus
        {0, 100'000'000, 5'000'000, 1'100'000'000, -2.07e5},  // in the reference only, and frequent
        {1, 10'000'000, 400'000, 110'000'000, -1.66e4},
        {40'000, 100'000, 40'000, 200'000, 1.42e4},  // in the text only: f = F
        {4'000'000, 50'000'000, 4'000'000, 100'000'000, 1.24e6},
        {3'900'000, 50'000'000, 4'000'000, 100'000'000, 1.03e6},
        {5'000'010, 100'000'000, 50'000'000, 1'000'000'000, 0.3},  // near the mean of a frequent word
        {4'990'000, 100'000'000, 50'000'000, 1'000'000'000, -6.18},
    };
    for (const Grand& c : cas) {
        const double attendu = Score_somme(c.f, c.t, c.F, c.T);
        EXPECT_NEAR(Specificite(c.f, c.t, c.F, c.T), attendu, 0.005) << c.f << " " << c.t << " " << c.F << " " << c.T;
        EXPECT_NEAR(attendu, c.environ, std::fabs(c.environ) * 0.01);
    }
}

TEST(Specificite, AttenduEtLoiCertaine)
{
    EXPECT_DOUBLE_EQ(Attendu(100, 30, 1000), 3.0);
    EXPECT_EQ(Attendu(0, 0, 0), 0.0);
    EXPECT_EQ(Specificite(0, 0, 0, 0), 0.0);
    EXPECT_EQ(Specificite(5, 10, 5, 10), 0.0);  // the text is the whole
    EXPECT_FALSE(std::signbit(Specificite(5, 10, 10, 20)));
}

}  // namespace
