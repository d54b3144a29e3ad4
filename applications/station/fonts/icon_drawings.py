"""The outlines drawn for the station's icon font.

Icons of sets that Debian does not package, and the station's own icons,
are drawn here from simple geometry: rectangles, discs, rings, strokes,
arcs and arrowheads, added together or cut out of each other. The drawing
box is the font's em square: x from 0 to 1000, y from -150 (descent) to
850 (ascent); the icons sit between y -70 and 770, centred on (500, 350).

Each drawing is a list of operations ("add", [contours]) or
("cut", [contours]), applied in order by render().
"""

import math

import fontforge

W = 80          # the common stroke width
CX, CY = 500, 350
TOP, BOTTOM, LEFT, RIGHT = 770, -70, 80, 920

_KAPPA = 0.5522847498


def _clockwise(contour):
    if not contour.isClockwise():
        contour.reverseDirection()
    return contour


def polygon(points):
    contour = fontforge.contour()
    contour.moveTo(*points[0])
    for point in points[1:]:
        contour.lineTo(*point)
    contour.closed = True
    return _clockwise(contour)


def rect(x0, y0, x1, y1):
    return polygon([(x0, y0), (x0, y1), (x1, y1), (x1, y0)])


def disc(cx, cy, r):
    k = r * _KAPPA
    contour = fontforge.contour()
    contour.moveTo(cx, cy + r)
    contour.cubicTo((cx + k, cy + r), (cx + r, cy + k), (cx + r, cy))
    contour.cubicTo((cx + r, cy - k), (cx + k, cy - r), (cx, cy - r))
    contour.cubicTo((cx - k, cy - r), (cx - r, cy - k), (cx - r, cy))
    contour.cubicTo((cx - r, cy + k), (cx - k, cy + r), (cx, cy + r))
    contour.closed = True
    return _clockwise(contour)


def segment(p, q, w=W):
    """A straight stroke from p to q, square ends."""
    (x0, y0), (x1, y1) = p, q
    length = math.hypot(x1 - x0, y1 - y0) or 1.0
    nx, ny = -(y1 - y0) / length * w / 2, (x1 - x0) / length * w / 2
    return polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])


def stroke(points, w=W, closed=False, round_joints=True):
    """A polyline of strokes with rounded joints."""
    pairs = list(zip(points, points[1:]))
    if closed:
        pairs.append((points[-1], points[0]))
    contours = [segment(p, q, w) for p, q in pairs]
    if round_joints:
        joints = points if closed else points[1:-1]
        contours += [disc(x, y, w / 2) for x, y in joints]
    return contours


def band(points, w=W):
    """A smooth stroke along points as one outline (no seams to merge)."""
    left, right = [], []
    for i, (x, y) in enumerate(points):
        px, py = points[max(i - 1, 0)]
        nx_, ny_ = points[min(i + 1, len(points) - 1)]
        dx, dy = nx_ - px, ny_ - py
        length = math.hypot(dx, dy) or 1.0
        ox, oy = -dy / length * w / 2, dx / length * w / 2
        left.append((x + ox, y + oy))
        right.append((x - ox, y - oy))
    return polygon(left + right[::-1])


def arc_points(cx, cy, r, a0, a1, steps=None):
    """Points of the arc from angle a0 to a1 (degrees, counter-clockwise)."""
    steps = steps or max(4, int(abs(a1 - a0) / 6))
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def arc(cx, cy, r, a0, a1, w=W):
    """A band of width w along the arc of radius r."""
    outer = arc_points(cx, cy, r + w / 2, a0, a1)
    inner = arc_points(cx, cy, r - w / 2, a0, a1)
    return polygon(outer + inner[::-1])


def ring(cx, cy, r, w=W):
    return [("add", [disc(cx, cy, r + w / 2)]), ("cut", [disc(cx, cy, r - w / 2)])]


def head(tip, angle, size=190):
    """A filled arrowhead with its tip at tip, pointing along angle (degrees)."""
    a = math.radians(angle)
    bx, by = tip[0] - size * math.cos(a), tip[1] - size * math.sin(a)
    nx, ny = -math.sin(a) * size * 0.62, math.cos(a) * size * 0.62
    return polygon([tip, (bx + nx, by + ny), (bx - nx, by - ny)])


def arrow(p, q, w=W, size=190):
    """A straight arrow from p to q, tip at q."""
    angle = math.degrees(math.atan2(q[1] - p[1], q[0] - p[0]))
    a = math.radians(angle)
    shaft_end = (q[0] - size * 0.8 * math.cos(a), q[1] - size * 0.8 * math.sin(a))
    return [segment(p, shaft_end, w), head(q, angle, size)]


def arc_arrow(cx, cy, r, a0, a1, w=W, size=190):
    """An arc from a0 to a1 with an arrowhead at a1.

    The head lies along the arc: its tip at a1 and the middle of its base
    on the arc too, so that it follows the curve instead of leaving it along
    the tangent.
    """
    sign = 1 if a1 > a0 else -1
    span = math.degrees(size / r) * sign
    tip = arc_points(cx, cy, r, a1, a1)[0]
    base = arc_points(cx, cy, r, a1 - span, a1 - span)[0]
    angle = math.degrees(math.atan2(tip[1] - base[1], tip[0] - base[0]))
    length = math.hypot(tip[0] - base[0], tip[1] - base[1])
    # The arc runs on into the head, which covers its end.
    return [arc(cx, cy, r, a0, a1 - span * 0.7, w), head(tip, angle, length)]


def _contours(items):
    """Contours of contours, lists of them, or drawings (their added parts)."""
    contours = []
    for item in items:
        if isinstance(item, tuple):
            contours += item[1]
        elif isinstance(item, list):
            contours += _contours(item)
        else:
            contours.append(item)
    return contours


def add(*items):
    return [("add", _contours(items))]


def cut(*items):
    return [("cut", _contours(items))]


# -- Recurring shapes --------------------------------------------------------

def page(x0=200, y0=-60, x1=800, y1=760, fold=190, w=W):
    """An outlined sheet of paper with its top right corner folded."""
    outline = [(x0, y0), (x0, y1), (x1 - fold, y1), (x1, y1 - fold), (x1, y0)]
    return add(stroke(outline, w, closed=True),
               stroke([(x1 - fold, y1), (x1 - fold, y1 - fold), (x1, y1 - fold)], w * 0.8))


def folder_shape(x0=80, y0=-20, x1=920, y1=700):
    tab = [(x0, y1 - 110), (x0, y1), (x0 + 300, y1), (x0 + 380, y1 - 110)]
    return add(polygon(tab), rect(x0, y0, x1, y1 - 90))


def plus_sign(cx, cy, size, w=W):
    return add(segment((cx - size, cy), (cx + size, cy), w), segment((cx, cy - size), (cx, cy + size), w))


def cross_sign(cx, cy, size, w=W):
    d = size * 0.7071
    return add(segment((cx - d, cy - d), (cx + d, cy + d), w), segment((cx - d, cy + d), (cx + d, cy - d), w))


def exclamation(cx, bottom, height, w=W):
    return add(polygon([(cx - w * 0.6, bottom + height), (cx + w * 0.6, bottom + height),
                        (cx + w * 0.35, bottom + w * 1.6), (cx - w * 0.35, bottom + w * 1.6)]),
               disc(cx, bottom + w * 0.55, w * 0.55))


def triangle_points(inset=0):
    return [(500, 770 - inset * 1.9), (930 - inset * 1.7, -40 + inset), (70 + inset * 1.7, -40 + inset)]


def frame(x0=60, y0=-20, x1=940, y1=720, w=60):
    return add(stroke([(x0, y0), (x0, y1), (x1, y1), (x1, y0)], w, closed=True, round_joints=False),
               rect(x0 - w / 2, y0 - w / 2, x0 + w / 2, y0 + w / 2),
               rect(x1 - w / 2, y1 - w / 2, x1 + w / 2, y1 + w / 2),
               rect(x0 - w / 2, y1 - w / 2, x0 + w / 2, y1 + w / 2),
               rect(x1 - w / 2, y0 - w / 2, x1 + w / 2, y0 + w / 2))


def blocks(cells):
    """Filled cells inside the template frame, given in a 0..1 grid."""
    x0, y0, x1, y1 = 150, 70, 850, 630
    gap = 30
    contours = []
    for a, b, c, d in cells:
        contours.append(rect(x0 + a * (x1 - x0) + gap / 2, y0 + b * (y1 - y0) + gap / 2,
                             x0 + c * (x1 - x0) - gap / 2, y0 + d * (y1 - y0) - gap / 2))
    return add(contours)


def template(cells):
    return frame() + blocks(cells)


def gear(cx, cy, r, teeth=8, tooth=90, hole=None):
    ops = add(disc(cx, cy, r))
    for i in range(teeth):
        a = math.radians(360 / teeth * i)
        ux, uy = math.cos(a), math.sin(a)
        vx, vy = -uy, ux
        half = tooth / 2
        base, tip = r - 20, r + tooth * 0.9
        ops += add(polygon([(cx + ux * base + vx * half, cy + uy * base + vy * half),
                            (cx + ux * tip + vx * half * 0.8, cy + uy * tip + vy * half * 0.8),
                            (cx + ux * tip - vx * half * 0.8, cy + uy * tip - vy * half * 0.8),
                            (cx + ux * base - vx * half, cy + uy * base - vy * half)]))
    ops += cut(disc(cx, cy, hole if hole is not None else r * 0.45))
    return ops


def person(cx, base, scale=1.0):
    r = 130 * scale
    body_w = 300 * scale
    body_h = 260 * scale
    ops = add(disc(cx, base + body_h + r + 30 * scale, r))
    k = body_w * _KAPPA
    contour = fontforge.contour()
    contour.moveTo(cx - body_w, base)
    contour.lineTo(cx - body_w, base + body_h * 0.35)
    contour.cubicTo((cx - body_w, base + body_h * 0.9), (cx - k * 0.8, base + body_h), (cx, base + body_h))
    contour.cubicTo((cx + k * 0.8, base + body_h), (cx + body_w, base + body_h * 0.9), (cx + body_w, base + body_h * 0.35))
    contour.lineTo(cx + body_w, base)
    contour.closed = True
    return ops + add(_clockwise(contour))


def screw(cx, top, bottom, w=W):
    """A screw seen from the side: head, shank and thread."""
    ops = add(rect(cx - 190, top - 120, cx + 190, top), rect(cx - 60, bottom + 80, cx + 60, top - 120),
              polygon([(cx - 60, bottom + 80), (cx + 60, bottom + 80), (cx, bottom)]))
    thread = []
    y = top - 170
    while y > bottom + 110:
        thread.append(segment((cx - 120, y), (cx + 120, y - 50), w * 0.55))
        y -= 95
    return ops + add(thread)


def wave(x0, x1, cy, amplitude, periods=1.5, w=W):
    steps = 40
    points = [(x0 + (x1 - x0) * i / steps,
               cy + amplitude * math.sin(2 * math.pi * periods * i / steps)) for i in range(steps + 1)]
    return add(band(points, w))


def square_wave(x0, x1, low, high, w=W):
    step = (x1 - x0) / 4
    points = [(x0, low), (x0 + step, low), (x0 + step, high), (x0 + 2 * step, high),
              (x0 + 2 * step, low), (x0 + 3 * step, low), (x0 + 3 * step, high), (x1, high)]
    return add(stroke(points, w))


def cylinder(cx, y0, y1, rx, w=W):
    ry = rx * 0.32
    ops = add(disc_ellipse(cx, y1, rx, ry), rect(cx - rx, y0, cx + rx, y1), disc_ellipse(cx, y0, rx, ry))
    ops += cut(band(arc_ellipse_points(cx, y1 - ry * 1.6, rx, ry, 200, 340, 24), w * 0.5))
    ops += cut(band(arc_ellipse_points(cx, (y0 + y1) / 2 - ry * 0.6, rx, ry, 200, 340, 24), w * 0.5))
    return ops


def disc_ellipse(cx, cy, rx, ry):
    return polygon(arc_ellipse_points(cx, cy, rx, ry, 0, 360)[:-1])


def arc_ellipse_points(cx, cy, rx, ry, a0, a1, steps=48):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def corner_arrows(outward, w=W, size=210):
    """Four diagonal arrows at the corners, pointing out or in."""
    contours = []
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        far = (CX + sx * 400, CY + sy * 400)
        near = (CX + sx * 90, CY + sy * 90)
        contours += arrow(near, far, w, size) if outward else arrow(far, near, w, size)
    return add(contours)


def bars(x0, entries, w=70):
    """Horizontal bars: (y, length)."""
    return add([rect(x0, y - w / 2, x0 + length, y + w / 2) for y, length in entries])


def letter_a(x0, y0, x1, y1, w=60):
    mid = (x0 + x1) / 2
    return add(stroke([(x0, y0), (mid, y1), (x1, y0)], w), segment((x0 + (mid - x0) * 0.4, y0 + (y1 - y0) * 0.38),
                                                                  (x1 - (x1 - mid) * 0.4, y0 + (y1 - y0) * 0.38), w * 0.8))


def letter_z(x0, y0, x1, y1, w=60):
    return add(stroke([(x0, y1), (x1, y1), (x0, y0), (x1, y0)], w, round_joints=False))


def brackets(x0, x1, y0, y1, w=W):
    lip = 90
    return add(stroke([(x0 + lip, y1), (x0, y1), (x0, y0), (x0 + lip, y0)], w),
               stroke([(x1 - lip, y1), (x1, y1), (x1, y0), (x1 - lip, y0)], w))


# -- The drawings ------------------------------------------------------------

def _drawings():
    d = {}
    # Documents and folders.
    d["doc-empty"] = page()
    d["doc-add"] = page() + plus_sign(500, 240, 150)
    d["doc-remove"] = page() + add(segment((350, 240), (650, 240)))
    d["file-code-ext"] = page() + add(stroke([(410, 440), (300, 300), (410, 160)], 60),
                                      stroke([(590, 440), (700, 300), (590, 160)], 60),
                                      segment((530, 470), (470, 130), 50))
    d["file-image-ext"] = page() + add(polygon([(290, 60), (440, 300), (530, 180), (590, 260), (710, 60)]),
                                       disc(600, 450, 60))
    d["file-pdf-ext"] = page() + add(rect(120, 140, 680, 380)) + cut(
        stroke([(190, 180), (190, 340), (260, 340), (260, 260), (190, 260)], 36, round_joints=False),
        stroke([(340, 180), (340, 340), (400, 340), (430, 300), (430, 220), (400, 180), (340, 180)], 36,
               round_joints=False),
        stroke([(510, 180), (510, 340), (580, 340)], 36, round_joints=False),
        segment((510, 260), (570, 260), 36))
    d["folder"] = folder_shape()
    d["folder-add"] = folder_shape() + cut(plus_sign(500, 300, 170, 90))
    d["folder-delete"] = folder_shape() + cut(cross_sign(500, 300, 200, 90))
    d["clipboard"] = add(stroke([(160, -50), (160, 680), (840, 680), (840, -50)], W, closed=True),
                         rect(340, 620, 660, 790)) + cut(rect(420, 680, 580, 740)) + bars(280, [
                             (480, 440), (330, 440), (180, 300)], 60)
    d["text"] = bars(120, [(680, 760), (500, 640), (320, 760), (140, 520)], 80)
    # Warnings.
    d["attention"] = ring(CX, CY, 370, W) + exclamation(CX, 120, 480)
    d["attention-filled"] = add(disc(CX, CY, 410)) + cut(exclamation(CX, 120, 480))
    d["warning"] = add(polygon(triangle_points())) + cut(exclamation(CX, 40, 490))
    d["warning-empty"] = add(stroke(triangle_points(40), W, closed=True)) + exclamation(CX, 60, 450)
    # Sorting.
    d["sort-numeric"] = add(arrow((230, 770), (230, -60))) + bars(420, [(640, 140), (420, 300), (200, 460)], 90)
    d["sort-alphabet"] = add(arrow((230, 770), (230, -60))) + letter_a(430, 420, 760, 780) + letter_z(440, -50, 760, 300)
    # Arrows for resizing and moving.
    d["resize-full"] = corner_arrows(True, W)
    d["resize-full-light"] = corner_arrows(True, 40, 170)
    d["resize-small"] = corner_arrows(False, W)
    d["resize-small-light"] = corner_arrows(False, 40, 170)
    d["resize-vertical"] = add(arrow((CX, CY), (CX, 780)), arrow((CX, CY), (CX, -80)))
    d["resize-horizontal"] = add(arrow((CX, CY), (940, CY)), arrow((CX, CY), (60, CY)))
    d["move"] = add(arrow((CX, CY), (CX, 800)), arrow((CX, CY), (CX, -100)),
                    arrow((CX, CY), (950, CY)), arrow((CX, CY), (50, CY)))
    d["layers"] = add(polygon([(500, 780), (940, 560), (500, 340), (60, 560)])) + add(
        stroke([(110, 350), (500, 150), (890, 350)], W)) + add(stroke([(110, 150), (500, -50), (890, 150)], W))
    # Two sheets, the one behind showing where the front one leaves it.
    d["layers-alt"] = add(stroke([(300, 780), (900, 780), (900, 300), (300, 300)], 60, closed=True),
                          stroke([(220, 500), (100, 500), (100, -80), (700, -80), (700, 220)], 60))
    d["equalizer"] = add(segment((220, -60), (220, 760), 50), segment((500, -60), (500, 760), 50),
                         segment((780, -60), (780, 760), 50), rect(140, 440, 300, 560), rect(420, 80, 580, 200),
                         rect(700, 300, 860, 420))
    d["hash"] = add(segment((380, 780), (300, -80)), segment((680, 780), (600, -80)),
                    segment((130, 530), (880, 530)), segment((110, 170), (860, 170)))
    d["share-light"] = add(disc(760, 660, 110), disc(240, 350, 110), disc(760, 40, 110),
                           segment((240, 350), (760, 660), 50), segment((240, 350), (760, 40), 50))
    d["split"] = add(segment((500, -80), (500, 300)), stroke([(500, 300), (500, 330)], W),
                     arrow((500, 300), (140, 760)), arrow((500, 300), (860, 760)))
    d["arrow-curved"] = add(arc_arrow(880, -60, 660, 180, 98, W, 230))
    d["loop"] = add(arc_arrow(CX, CY, 330, 200, 20 + 340, W), arc_arrow(CX, CY, 330, 20, 160, W))
    d["undo"] = add(arc_arrow(CX, CY - 40, 340, -60, 170, W, 230))
    d["redo"] = add(arc_arrow(CX, CY - 40, 340, 240, 10, W, 230))
    # Tools and shapes.
    d["wrench-hammer"] = add(segment((180, -40), (700, 560), 100), arc(790, 660, 100, 85, 365, 110)) + add(segment((820, -40), (300, 560), 100),
                                        polygon([(140, 480), (360, 760), (470, 660), (250, 380)]))
    d["stop-octagonal"] = add(polygon([(CX + 420 * math.cos(math.radians(22.5 + 45 * i)),
                                        CY + 420 * math.sin(math.radians(22.5 + 45 * i))) for i in range(8)])) + cut(
        rect(260, 300, 740, 400))
    d["th-small"] = add([rect(160 + 240 * i, 10 + 240 * j, 360 + 240 * i, 210 + 240 * j)
                         for i in range(3) for j in range(3)])
    d["ruler"] = add(rect(60, 120, 940, 330),
                     [rect(110 + 110 * i, 330, 150 + 110 * i, 600 if i % 2 == 0 else 470) for i in range(8)])
    # A slide caliper: the beam with its scale, the fixed jaw at its left
    # end and the sliding jaw under its slider, the two measuring faces
    # straight and facing each other, each jaw tapering to its tip there.
    d["caliper"] = add(rect(60, 560, 940, 680), polygon([(60, 680), (60, 170), (250, -60), (250, 680)]),
                       rect(490, 500, 770, 740), rect(600, 740, 680, 800),
                       polygon([(530, 500), (530, -60), (720, 170), (720, 500)])) + cut(
        [rect(290 + 60 * i, 600, 310 + 60 * i, 640) for i in range(3)], rect(530, 590, 730, 650))
    # Screen layouts: the frame and how it is split.
    d["frame-template-fll"] = template([(0, 0, 1, 1)])
    d["frame-template-sbs"] = template([(0, 0, 0.5, 1), (0.5, 0, 1, 1)])
    d["frame-template-sos"] = template([(0, 0.5, 1, 1), (0, 0, 1, 0.5)])
    d["frame-template-css"] = template([(0, 0, 0.34, 1), (0.34, 0.5, 1, 1), (0.34, 0, 1, 0.5)])
    d["frame-template-rss"] = template([(0, 0.5, 0.66, 1), (0, 0, 0.66, 0.5), (0.66, 0, 1, 1)])
    d["frame-template-ssc"] = template([(0, 0, 0.333, 1), (0.333, 0, 0.667, 1), (0.667, 0, 1, 1)])
    d["frame-template-ssr"] = template([(0, 0.667, 1, 1), (0, 0.333, 1, 0.667), (0, 0, 1, 0.333)])
    # Steps of a sequence.
    d["picking"] = add(polygon([(120, 330), (880, 330), (800, -60), (200, -60)])) + cut(rect(330, 180, 670, 250)) + add(
        arrow((500, 380), (500, 800)))
    d["analoginput"] = frame(w=50) + wave(170, 830, 350, 200, 1.5, 60)
    d["digitalinput"] = frame(w=50) + square_wave(170, 830, 140, 560, 60)
    d["digitalouput"] = square_wave(60, 600, 140, 560, 60) + add(arrow((620, 350), (950, 350), 60, 200))
    d["buttoninput"] = add(rect(100, -40, 900, 110), rect(300, 110, 700, 230), disc(500, 430, 260)) + cut(
        disc(500, 430, 160))
    d["externaldata"] = cylinder(420, -40, 620, 300) + add(arrow((960, 300), (620, 300), 60, 180))
    d["inputpolling"] = add(arc_arrow(CX, CY, 360, 120, 420, W, 220), disc(CX, CY, 130))
    d["inputpollingstop"] = add(arc_arrow(CX, CY, 360, 120, 420, W, 220), rect(CX - 130, CY - 130, CX + 130, CY + 130))
    d["labelprint"] = add(polygon([(60, 100), (60, 600), (760, 600), (940, 350), (760, 100)])) + cut(
        disc(760, 350, 50), [rect(150 + 70 * i, 190, 150 + 70 * i + (40 if i % 3 else 20), 510) for i in range(8)])
    d["message"] = add(stroke([(80, 180), (80, 740), (920, 740), (920, 180)], W, closed=True),
                       polygon([(220, 220), (420, 220), (220, -40)]))
    d["photoinput"] = add(polygon([(60, -20), (60, 560), (300, 560), (360, 680), (640, 680), (700, 560),
                                   (940, 560), (940, -20)])) + cut(disc(500, 260, 230)) + add(disc(500, 260, 140))
    d["reportsfusion"] = page(80, 300, 430, 780, 110, 50) + page(570, 300, 920, 780, 110, 50) + add(
        stroke([(255, 260), (255, 170), (500, 80)], 50), stroke([(745, 260), (745, 170), (500, 80)], 50),
        arrow((500, 90), (500, -100), 50, 150))
    d["switch"] = add(disc(170, 250, 100), disc(830, 250, 100), segment((170, 250), (720, 600), W)) + cut(
        disc(830, 250, 40))
    d["uploadsettings"] = gear(380, 260, 250, 8, 100) + add(arrow((800, 80), (800, 800), W, 220))
    d["userinput"] = person(380, -60, 1.0) + add(segment((820, 60), (820, 740), 60), segment((730, 740), (910, 740), 50),
                                                 segment((730, 60), (910, 60), 50))
    d["variablesextractor"] = brackets(80, 600, 0, 700) + add(letter_x(200, 160, 480, 540)) + add(
        arrow((640, 350), (960, 350), 60, 190))
    d["vissage"] = screw(500, 560, -80) + add(arc_arrow(500, 520, 300, 165, 15, 60, 170))
    d["tighteningfromdata"] = screw(300, 780, -80) + cylinder(760, -60, 360, 170, 60) + add(
        arrow((780, 460), (780, 780), 50, 140))
    d["vision"] = add(polygon(arc_ellipse_points(CX, CY, 400, 260, 0, 360)[:-1])) + cut(
        polygon(arc_ellipse_points(CX, CY, 320, 190, 0, 360)[:-1])) + add(disc(CX, CY, 150)) + add(
        stroke([(60, 760), (60, 640)], 50), stroke([(60, 760), (180, 760)], 50),
        stroke([(940, 760), (940, 640)], 50), stroke([(940, 760), (820, 760)], 50),
        stroke([(60, -60), (60, 60)], 50), stroke([(60, -60), (180, -60)], 50),
        stroke([(940, -60), (940, 60)], 50), stroke([(940, -60), (820, -60)], 50))
    return d


def letter_x(x0, y0, x1, y1, w=60):
    return [segment((x0, y0), (x1, y1), w), segment((x0, y1), (x1, y0), w)]


DRAWINGS = _drawings()


class DrawingError(Exception):
    pass


def _inside(inner, outer, slack=1):
    return (inner[0] >= outer[0] - slack and inner[1] >= outer[1] - slack
            and inner[2] <= outer[2] + slack and inner[3] <= outer[3] + slack)


def render(glyph, operations):
    """Draws the operations into glyph's foreground, in order.

    An addition unites its shapes with what is drawn; a cut adds its shapes
    turned the other way round, so that merging the overlaps leaves a hole
    where they lie on what is drawn. A cut must lie on what is drawn: what
    it would leave outside raises DrawingError.
    """
    glyph.foreground = fontforge.layer()
    for kind, contours in operations:
        drawn = glyph.foreground
        before = glyph.boundingBox() if len(drawn) else None
        if kind == "cut":
            # The shapes of one cut are united first: where two of them
            # overlap, the hole is still cut once.
            united = fontforge.layer()
            for contour in contours:
                united += contour.dup()
            united.removeOverlap()
            contours = list(united)
        for contour in contours:
            contour = contour.dup()
            if kind == "cut":
                contour.reverseDirection()
            drawn += contour
        glyph.foreground = drawn
        glyph.removeOverlap()
        if kind == "cut":
            if before is None or not _inside(glyph.boundingBox(), before):
                raise DrawingError("a cut reaches beyond the drawing")
            outlines = [c.boundingBox() for c in glyph.foreground if c.isClockwise()]
            for contour in glyph.foreground:
                if not contour.isClockwise() and not any(_inside(contour.boundingBox(), o) for o in outlines):
                    raise DrawingError("a cut lies outside the drawing")
    glyph.correctDirection()
    glyph.round()


def svg_path(glyph, ascent):
    """The glyph's outline as an SVG path, y downwards from the ascent."""
    parts = []
    for contour in glyph.foreground:
        points = list(contour)
        if not points:
            continue
        # Start on a point on the curve.
        start = next(i for i, p in enumerate(points) if p.on_curve)
        points = points[start:] + points[:start]
        fmt = lambda p: "%g %g" % (round(p.x), round(ascent - p.y))
        parts.append("M" + fmt(points[0]))
        pending = []
        for point in points[1:] + points[:1]:
            if point.on_curve:
                if len(pending) == 2:
                    parts.append("C" + fmt(pending[0]) + " " + fmt(pending[1]) + " " + fmt(point))
                elif len(pending) == 1:
                    parts.append("Q" + fmt(pending[0]) + " " + fmt(point))
                else:
                    parts.append("L" + fmt(point))
                pending = []
            else:
                pending.append(point)
        parts.append("Z")
    return "".join(parts)
