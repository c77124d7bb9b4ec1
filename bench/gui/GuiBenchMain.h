#pragma once

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

// The main function of a window benchmark: the benchmarks run inside a QApplication, on the
// offscreen platform unless QT_QPA_PLATFORM names another.
#define ZORVIK_GUI_BENCHMARK_MAIN()                                                                  \
    int main(int argc, char** argv)                                                                  \
    {                                                                                                \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                          \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                 \
        QApplication application(argc, argv);                                                        \
        benchmark::Initialize(&argc, argv);                                                          \
        benchmark::RunSpecifiedBenchmarks();                                                         \
        benchmark::Shutdown();                                                                       \
        return 0;                                                                                    \
    }
