// The generation parameters record: reset from the defaults or from another set, and release.
#include <gtest/gtest.h>

#include <memory>

#include "model/defaults.h"
#include "model/generation_parameters.h"

namespace {

class GenerationSet : public ::testing::Test {
protected:
    void SetUp() override { SetDefaultValues(); }

    // A set as a calculation leaves it: settings off their defaults and every block filled.
    static std::unique_ptr<GenerationParameters> Computed(int meshPoints) {
        auto gp = std::make_unique<GenerationParameters>();
        InitialiseGenerationParameters(gp.get(), nullptr);
        gp->side = -1;
        gp->spectrumcutoff = 1;
        gp->shortlambda = 400.0;
        gp->longlambda = 900.0;
        gp->transmissionND = 0.1;
        gp->QEmode = 0;
        gp->incidentpower = 5.0;
        gp->numberofphotons = 1e20;
        gp->nlambda = 3;
        const auto n = static_cast<std::size_t>(gp->nlambda);
        const auto m = static_cast<std::size_t>(meshPoints);
        for (auto* block : {&gp->lambda, &gp->watt_lambda, &gp->leftFilter, &gp->rightFilter, &gp->incomingFlux_us})
            block->assign(n, 1.0);
        gp->flux.assign(n * m, 2.0);
        gp->generation.assign(n * m, 3.0);
        for (std::size_t k = 0; k < m; ++k) {
            gp->alfa_us[k].assign(n, 4.0);
            gp->alfa[k].assign(n, 5.0);
            gp->G[k] = 6.0;
            gp->lambda_g[k] = 7.0;
        }
        return gp;
    }

    static void ExpectEmpty(const GenerationParameters& gp) {
        EXPECT_EQ(gp.nlambda, 0);
        for (const auto* block : {&gp.lambda, &gp.watt_lambda, &gp.leftFilter, &gp.rightFilter, &gp.incomingFlux_us,
                                  &gp.flux, &gp.generation}) {
            EXPECT_TRUE(block->empty());
            EXPECT_EQ(block->capacity(), 0u);
        }
        for (int k = 0; k < MAX_NUM_MESHPOINTS; ++k) {
            const auto i = static_cast<std::size_t>(k);
            ASSERT_EQ(gp.alfa[i].capacity(), 0u) << k;
            ASSERT_EQ(gp.alfa_us[i].capacity(), 0u) << k;
            ASSERT_EQ(gp.G[i], 0.0) << k;
            ASSERT_EQ(gp.lambda_g[i], 0.0) << k;
        }
    }

    static void ExpectDefaultSettings(const GenerationParameters& gp) {
        EXPECT_EQ(gp.side, 1);
        EXPECT_EQ(gp.spectrumcutoff, 0);
        EXPECT_EQ(gp.shortlambda, 200.0);
        EXPECT_EQ(gp.longlambda, 2000.0);
        EXPECT_EQ(gp.transmissionND, 1.0);
        EXPECT_EQ(gp.QEmode, 1);
        EXPECT_EQ(gp.incidentpower, 1.0);
        EXPECT_EQ(gp.numberofphotons, 3e22);
    }
};

// Release gives back every block and puts the settings back at the defaults; a second release
// and a re-initialisation of the released set are harmless (run under the leak checker).
TEST_F(GenerationSet, FreeReleasesEverythingAndRestoresTheDefaults) {
    auto gp = Computed(MAX_NUM_MESHPOINTS);
    FreeGenerationParameters(gp.get());
    ExpectEmpty(*gp);
    ExpectDefaultSettings(*gp);
    FreeGenerationParameters(gp.get());
    InitialiseGenerationParameters(gp.get(), nullptr);
    ExpectEmpty(*gp);
    ExpectDefaultSettings(*gp);
}

TEST_F(GenerationSet, FreeingAnInitialisedSetOnlyResetsTheSettings) {
    auto gp = std::make_unique<GenerationParameters>();
    InitialiseGenerationParameters(gp.get(), nullptr);
    gp->side = -1;
    gp->QEmode = 0;
    FreeGenerationParameters(gp.get());
    ExpectDefaultSettings(*gp);
    ExpectEmpty(*gp);
}

// The defaults come from DefaultParameters, not from constants of the record.
TEST_F(GenerationSet, DefaultsAreTakenFromTheDefaultParameters) {
    DefaultParameters.numberofphotons = 1e21;
    DefaultParameters.side = -1;
    auto gp = std::make_unique<GenerationParameters>();
    InitialiseGenerationParameters(gp.get(), nullptr);
    EXPECT_EQ(gp->numberofphotons, 1e21);
    EXPECT_EQ(gp->side, -1);
    SetDefaultValues();
}

// Initialising from another set copies exactly the eight settings; no block is shared or copied,
// and re-initialising a set that still holds blocks gives them back.
TEST_F(GenerationSet, InitialiseFromAnotherCopiesTheSettingsOnly) {
    auto source = Computed(10);
    auto probe = Computed(20);
    InitialiseGenerationParameters(probe.get(), source.get());
    EXPECT_EQ(probe->side, -1);
    EXPECT_EQ(probe->spectrumcutoff, 1);
    EXPECT_EQ(probe->shortlambda, 400.0);
    EXPECT_EQ(probe->longlambda, 900.0);
    EXPECT_EQ(probe->transmissionND, 0.1);
    EXPECT_EQ(probe->QEmode, 0);
    EXPECT_EQ(probe->incidentpower, 5.0);
    EXPECT_EQ(probe->numberofphotons, 1e20);
    ExpectEmpty(*probe);
    // The source keeps its results.
    EXPECT_EQ(source->nlambda, 3);
    EXPECT_EQ(source->flux.size(), 30u);
    EXPECT_EQ(source->alfa[9].size(), 3u);
}

TEST_F(GenerationSet, InitialiseFromItselfKeepsTheSettings) {
    auto gp = Computed(5);
    InitialiseGenerationParameters(gp.get(), gp.get());
    EXPECT_EQ(gp->side, -1);
    EXPECT_EQ(gp->QEmode, 0);
    EXPECT_EQ(gp->numberofphotons, 1e20);
    ExpectEmpty(*gp);
}

}  // namespace

namespace {

// Resetting the numerical settings also resets the QE probe light of the working point's set,
// and nothing else of it.
TEST(GenerationSetQE, ConvergenceResetRestoresTheProbeLight) {
    SetDefaultValues();
    InitialiseGenerationParameters(&generatieparameters, nullptr);
    generatieparameters.QEmode = 0;
    generatieparameters.incidentpower = 9.0;
    generatieparameters.numberofphotons = 1e18;
    generatieparameters.side = -1;
    generatieparameters.lambda.assign(4, 500.0);
    generatieparameters.nlambda = 4;
    ConvergenceParameters settings{};
    InitialiseConvergenceParameters(settings);
    EXPECT_EQ(generatieparameters.QEmode, 1);
    EXPECT_EQ(generatieparameters.incidentpower, 1.0);
    EXPECT_EQ(generatieparameters.numberofphotons, 3e22);
    EXPECT_EQ(generatieparameters.side, -1);
    EXPECT_EQ(generatieparameters.nlambda, 4);
    FreeGenerationParameters(&generatieparameters);
}

}  // namespace
