#!/usr/bin/env python3
"""Draws the datasheet plots from the CSV tables that velto-measure writes.

Usage: plot_datasheet.py FOLDER   (reads FOLDER/*.csv, writes FOLDER/*.png)

Every point is plotted as measured: no smoothing, no fitting. Each figure states its conditions,
and each tape keeps its colour in every figure.
"""

import csv
import math
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

TAPES = ["Ferric", "Chrome", "Metal"]
TAPE_COLOURS = {"Ferric": "#b5541c", "Chrome": "#2166ac", "Metal": "#4d4d4d"}
ENGINE = "brindle::Velto engine, 48 kHz mono, Mix 100 %"


def read(folder, name):
    with open(folder / name, newline="") as f:
        return list(csv.DictReader(f))


def finite(xs, ys):
    pairs = [(x, y) for x, y in zip(xs, ys) if math.isfinite(x) and math.isfinite(y)]
    return [p[0] for p in pairs], [p[1] for p in pairs]


def figure(title, conditions, ncols=1, nrows=1, size=(10, 6)):
    fig, axes = plt.subplots(nrows, ncols, figsize=size, squeeze=False)
    fig.suptitle(title, fontsize=14, fontweight="bold", x=0.01, ha="left")
    fig.text(0.01, 0.925, conditions, fontsize=8.5, ha="left", va="top", color="#333333")
    return fig, axes


def log_axis(ax, ticks, labels):
    ax.set_xscale("log")
    ax.set_xticks(ticks)
    ax.set_xticklabels(labels)


def save(fig, folder, name):
    fig.tight_layout(rect=(0, 0, 1, 0.9))
    # No software version in the file, so that redrawing the same data gives the same bytes.
    fig.savefig(folder / name, dpi=100, metadata={"Software": None})
    plt.close(fig)
    print(f"plot_datasheet: wrote {folder / name}")


def frequency_response(folder):
    rows = read(folder, "frequency_response.csv")
    fig, axes = figure(
        "Frequency response",
        f"{ENGINE} · input −20 dBFS stepped sines, 1/12 octave, 20 Hz – 20 kHz · Wobble 0 %, Drive 0 %\n"
        "gain = output level of the fitted tone over input level, after 0.3 s settling",
    )
    ax = axes[0][0]
    styles = {"0": "-", "30": "--", "100": ":"}
    for tape in TAPES:
        for wear, style in styles.items():
            pts = [r for r in rows if r["tape"] == tape and r["wear_pct"] == wear]
            ax.plot(
                [float(r["frequency_hz"]) for r in pts],
                [float(r["gain_db"]) for r in pts],
                style,
                color=TAPE_COLOURS[tape],
                marker=".",
                markersize=3,
                linewidth=1.3,
                label=f"{tape}, Wear {wear} %",
            )
    log_axis(ax, [20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000],
             ["20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"])
    ax.set_xlim(20, 20000)
    ax.set_xlabel("Frequency (Hz)")
    ax.set_ylabel("Gain (dB)")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend(ncol=3, fontsize=8, loc="lower left")
    save(fig, folder, "frequency_response.png")


def mix_response(folder):
    rows = read(folder, "mix_response.csv")
    fig, axes = figure(
        "Mix 50 %: dry path undelayed and aligned",
        "brindle::Velto engine, 48 kHz mono, Mix 50 %, Wobble 0 %, Wear 30 %, Drive 0 %, Ferric · "
        "input −20 dBFS white noise\n"
        "gain = cross-spectrum over input spectrum (Welch, 8192-sample Hann windows) · aligned: the dry "
        "signal delayed by the reported latency (399 samples)",
    )
    ax = axes[0][0]
    for dry, colour, label in (("undelayed", "#b5541c", "Dry undelayed (default)"),
                               ("aligned", "#2166ac", "Dry aligned (Align Dry)")):
        pts = [r for r in rows if r["dry"] == dry]
        ax.plot([float(r["frequency_hz"]) for r in pts], [float(r["gain_db"]) for r in pts],
                color=colour, linewidth=0.9, label=label)
    log_axis(ax, [20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000],
             ["20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"])
    ax.set_xlim(20, 20000)
    ax.set_ylim(-45, 6)
    ax.set_xlabel("Frequency (Hz)")
    ax.set_ylabel("Gain (dB)")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend(fontsize=8, loc="lower left")
    save(fig, folder, "mix_response.png")


def harmonic_distortion(folder):
    rows = read(folder, "harmonic_distortion.csv")
    mols = read(folder, "max_output_level.csv")
    fig, axes = figure(
        "Harmonic distortion against level",
        f"{ENGINE} · 1 kHz sine · Wear 30 %, Wobble 0 % · THD over harmonics 2–20 (to 20 kHz), 50 ms window "
        "after 0.3 s settling\nMOL (dots) = input level where THD rises through 3 %; "
        "the rise at low levels is the hysteresis term, which does not scale with the signal",
        ncols=2,
        nrows=2,
        size=(11, 8),
    )
    for col, drive in enumerate(["0", "50"]):
        top, bottom = axes[0][col], axes[1][col]
        for tape in TAPES:
            pts = [r for r in rows if r["tape"] == tape and r["drive_pct"] == drive]
            level = [float(r["input_dbfs"]) for r in pts]
            colour = TAPE_COLOURS[tape]
            top.plot(level, [float(r["thd_pct"]) for r in pts], "-", color=colour, marker=".", label=tape)
            bottom.plot(level, [float(r["h2_db"]) for r in pts], "-", color=colour, marker=".", label=f"{tape} H2")
            bottom.plot(level, [float(r["h3_db"]) for r in pts], "--", color=colour, marker=".", label=f"{tape} H3")
            for m in mols:
                if m["tape"] == tape and m["drive_pct"] == drive and math.isfinite(float(m["input_dbfs"])):
                    top.plot([float(m["input_dbfs"])], [3.0], "o", color=colour, markersize=8)
        top.axhline(3.0, color="#aa0000", linewidth=0.8, linestyle=":")
        top.text(-29.5, 3.15, "3 %", color="#aa0000", fontsize=8)
        top.set_yscale("log")
        top.set_title(f"THD, Drive {drive} %", fontsize=10)
        top.set_ylabel("THD (%)")
        bottom.set_title(f"2nd (solid) and 3rd (dashed) harmonic, Drive {drive} %", fontsize=10)
        bottom.set_ylabel("Level re fundamental (dB)")
        for ax in (top, bottom):
            ax.set_xlabel("Input level (dBFS, sine peak)")
            ax.set_xlim(-30, 6)
            ax.grid(True, which="both", alpha=0.3)
        top.legend(fontsize=8, loc="upper center")
        bottom.legend(fontsize=7, ncol=3, loc="lower right")
    save(fig, folder, "harmonic_distortion.png")


def wow_flutter(folder):
    rows = read(folder, "wow_flutter.csv")
    curve = read(folder, "flutter_weighting.csv")
    fig, axes = figure(
        "Wow and flutter",
        f"{ENGINE} · 3150 Hz tone at −20 dBFS · Wear 30 %, Drive 0 % · read over 10 s after 2.3 s\n"
        "weighted: IEC 60386 / DIN 45507 curve (right) · unweighted: 0.5–200 Hz · "
        "peak = largest excursion over the window (no quasi-peak meter ballistics)",
        ncols=2,
        size=(11, 5.5),
    )
    ax = axes[0][0]
    measures = [
        ("weighted_peak_pct", "-", "o", "weighted peak"),
        ("weighted_rms_pct", "--", "s", "weighted RMS"),
        ("unweighted_peak_pct", ":", "^", "unweighted peak"),
    ]
    # Equal figures would hide each other: wider lines underneath keep every tape's colour visible.
    widths = {"Ferric": (5.0, 10), "Chrome": (3.0, 7), "Metal": (1.2, 4)}
    for tape in TAPES:
        pts = [r for r in rows if r["tape"] == tape]
        width, size = widths[tape]
        for column, style, marker, label in measures:
            ax.plot(
                [float(r["wobble_pct"]) for r in pts],
                [float(r[column]) for r in pts],
                style,
                marker=marker,
                color=TAPE_COLOURS[tape],
                linewidth=width,
                markersize=size,
                label=f"{tape}, {label}",
            )
    ax.set_xlabel("Wobble (%)")
    ax.set_ylabel("Wow and flutter (± %)")
    ax.set_xticks([0, 25, 50, 100])
    ax.grid(True, alpha=0.3)
    ax.legend(fontsize=7, ncol=1, loc="upper left")
    ax.set_title("The three tapes share one transport: their figures coincide", fontsize=9)

    w = axes[0][1]
    hz = [float(r["frequency_hz"]) for r in curve]
    db = [float(r["weight_db"]) for r in curve]
    w.plot(hz, db, "-", color="#222222", marker="o", markersize=4)
    ticks = [0.2, 0.5, 1, 2, 4, 10, 20, 50, 100, 200]
    log_axis(w, ticks, [f"{t:g}" for t in ticks])
    w.set_xlabel("Modulation frequency (Hz)")
    w.set_ylabel("Weighting (dB)")
    w.set_title("Weighting: table points used, straight lines in dB over log frequency", fontsize=9)
    w.grid(True, which="both", alpha=0.3)
    save(fig, folder, "wow_flutter.png")


def deviation_spectrum(folder):
    rows = read(folder, "deviation_spectrum.csv")
    fig, axes = figure(
        "Speed deviation spectrum",
        f"{ENGINE} · tape Chrome · 3150 Hz tone at −20 dBFS · Wear 30 %, Drive 0 % · "
        "unweighted deviation over 10 s,\nHann window, 0.1 Hz bins, no averaging · "
        "value = peak deviation of a sine component in that bin",
    )
    ax = axes[0][0]
    shades = {"0": 0.25, "25": 0.5, "50": 0.75, "100": 1.0}
    for wobble, alpha in shades.items():
        pts = [r for r in rows if r["wobble_pct"] == wobble]
        hz, pct = finite([float(r["frequency_hz"]) for r in pts], [float(r["deviation_pct"]) for r in pts])
        ax.plot(hz, pct, "-", color=TAPE_COLOURS["Chrome"], alpha=alpha, linewidth=0.8, label=f"Wobble {wobble} %" + (" (measurement floor)" if wobble == "0" else ""))
    ticks = [0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200]
    log_axis(ax, ticks, [f"{t:g}" for t in ticks])
    ax.set_yscale("log")
    ax.set_xlim(0.1, 200)
    ax.set_xlabel("Modulation frequency (Hz)")
    ax.set_ylabel("Deviation (± %)")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend(fontsize=8, loc="upper right")
    save(fig, folder, "deviation_spectrum.png")


def noise(folder):
    rows = read(folder, "noise.csv")
    fig, axes = figure(
        "Noise and signal-to-noise ratio",
        f"{ENGINE} · digital silence in, 2 s read after 0.3 s · Wobble 0 %, Drive 0 % · "
        "dBFS on the AES17 scale (full-scale sine = 0 dBFS)\n"
        "S/N = MOL (output level at 3 % THD, 1 kHz, same Wear) over A-weighted hiss · "
        "Wear 0 % adds no hiss (digital silence out)",
        ncols=2,
        size=(11, 5.5),
    )
    left, right = axes[0][0], axes[0][1]
    for tape in TAPES:
        pts = [r for r in rows if r["tape"] == tape]
        wear = [float(r["wear_pct"]) for r in pts]
        colour = TAPE_COLOURS[tape]
        left.plot(*finite(wear, [float(r["hiss_a_dbfs"]) for r in pts]), "-", marker="o", color=colour,
                  label=f"{tape}, A-weighted")
        left.plot(*finite(wear, [float(r["hiss_dbfs"]) for r in pts]), "--", marker=".", color=colour,
                  label=f"{tape}, unweighted 20 Hz–20 kHz")
        right.plot(*finite(wear, [float(r["sn_a_db"]) for r in pts]), "-", marker="o", color=colour, label=tape)
    left.set_ylabel("Hiss (dBFS)")
    left.set_title("Hiss at the output", fontsize=10)
    right.set_ylabel("S/N, A-weighted (dB)")
    right.set_title("Signal-to-noise ratio re MOL", fontsize=10)
    for ax in (left, right):
        ax.set_xlabel("Wear (%)")
        ax.set_xlim(0, 100)
        ax.grid(True, alpha=0.3)
        ax.legend(fontsize=8)
    save(fig, folder, "noise.png")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: plot_datasheet.py FOLDER")
    folder = Path(sys.argv[1])
    for draw in (frequency_response, mix_response, harmonic_distortion, wow_flutter, deviation_spectrum, noise):
        draw(folder)


if __name__ == "__main__":
    main()
