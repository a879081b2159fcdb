/*
 * Turns a BGR video frame into person boxes, face boxes and a grid of moving cells. Both detectors
 * follow one path: shrink the frame, run OpenCV's detector, scale the boxes back, clip them to the
 * frame and turn the raw weights into scores; a box left empty by the clipping is dropped. The
 * motion grid instead builds on earlier frames: they go to learn in order, and cells then reads
 * the mask of the last one.
 */
#include "detectors.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// HOG's and the cascade's confidences are unbounded margins; the logistic function makes a score
// of 0..1 of them that orders alike.
double logistic(double margin) { return 1.0 / (1.0 + std::exp(-margin)); }

// The intersection of two rectangles: a box at x = -10, 50 wide, becomes x = 0, 40 wide, and one
// wholly outside becomes empty.
cv::Rect insideFrame(const cv::Rect& box, const cv::Size& size) {
    return box & cv::Rect(0, 0, size.width, size.height);
}

// A box found on a copy scaled down by `factor`, in the frame's pixels.
cv::Rect scaledBack(const cv::Rect& r, double factor) {
    return {cvRound(r.x * factor), cvRound(r.y * factor), cvRound(r.width * factor),
            cvRound(r.height * factor)};
}

// A copy of the frame at most `width` pixels wide (0: as it is); `factor` is how much smaller.
cv::Mat scaledTo(const cv::Mat& frame, int width, double& factor) {
    // One factor serves both axes: 1920 pixels cut to 640 give 3. A frame that is not shrunk comes
    // back sharing its pixels with the caller's, so treat the result as read-only.
    factor = 1.0;
    if (width <= 0 || width >= frame.cols) return frame;
    factor = static_cast<double>(frame.cols) / width;
    cv::Mat scaled;
    cv::resize(frame, scaled, cv::Size(), 1.0 / factor, 1.0 / factor, cv::INTER_AREA);
    return scaled;
}

}  // namespace

PeopleDetector::PeopleDetector(int detectWidth) : detectWidth_(detectWidth) {
    hog_.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
}

std::vector<Detection> PeopleDetector::detect(const cv::Mat& frame) {
    double factor = 1.0;
    const cv::Mat scaled = scaledTo(frame, detectWidth_, factor);
    std::vector<cv::Rect> found;
    std::vector<double> weights;
    hog_.detectMultiScale(scaled, found, weights, 0, cv::Size(8, 8), cv::Size(), 1.1, 2);
    std::vector<Detection> people;
    for (size_t i = 0; i < found.size(); ++i) {
        Detection d;
        d.cls = ObjectClass::Body;
        d.box = insideFrame(scaledBack(found[i], factor), frame.size());
        // A box without a weight counts as margin 0, a score of 0.5.
        d.score = logistic(i < weights.size() ? weights[i] : 0.0);
        if (!d.box.empty()) people.push_back(d);
    }
    return people;
}

bool FaceDetector::load(const std::string& cascadeFile, std::string& error) {
    if (cascade_.load(cascadeFile)) return true;
    error = "cannot load the face cascade " + cascadeFile;
    return false;
}

FaceDetector::FaceDetector(int detectWidth) : detectWidth_(detectWidth) {}

std::vector<Detection> FaceDetector::detect(const cv::Mat& frame) {
    double factor = 1.0;
    cv::Mat grey;
    cv::cvtColor(scaledTo(frame, detectWidth_, factor), grey, cv::COLOR_BGR2GRAY);
    cv::equalizeHist(grey, grey);
    std::vector<cv::Rect> found;
    std::vector<int> levels;
    std::vector<double> weights;
    // The closing true asks for the weights that the scores are made from.
    cascade_.detectMultiScale(grey, found, levels, weights, 1.15, 4, 0, cv::Size(32, 32),
                              cv::Size(), true);
    std::vector<Detection> faces;
    for (size_t i = 0; i < found.size(); ++i) {
        Detection d;
        d.cls = ObjectClass::Face;
        d.box = insideFrame(scaledBack(found[i], factor), frame.size());
        d.score = logistic(i < weights.size() ? weights[i] : 0.0);
        if (!d.box.empty()) faces.push_back(d);
    }
    return faces;
}

MotionGrid::MotionGrid(int cols, int rows, double share)
    : subtractor_(cv::createBackgroundSubtractorMOG2(500, 16, true)),
      cols_(cols),
      rows_(rows),
      share_(share) {}

void MotionGrid::learn(const cv::Mat& frame) {
    cv::Mat mask;
    subtractor_->apply(frame, mask);
    ++learned_;
    // Shadows are marked 127, foreground 255.
    cv::threshold(mask, foreground_, 200, 255, cv::THRESH_BINARY);
    cv::morphologyEx(foreground_, foreground_, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
}

MotionCells MotionGrid::cells() const {
    MotionCells grid;
    grid.rows = rows_;
    grid.cols = cols_;
    grid.cells.assign(static_cast<size_t>(rows_) * cols_, 0);
    // Also covers a call before any learn, when foreground_ is still empty.
    if (learned_ < 2) return grid;
    const int width = foreground_.cols, height = foreground_.rows;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) {
            // Neighbours share an edge, so no pixel is missed or counted twice: 100 pixels in 3
            // columns are cut at 0, 33, 66 and 100.
            const cv::Rect cell(cv::Point(c * width / cols_, r * height / rows_),
                                cv::Point((c + 1) * width / cols_, (r + 1) * height / rows_));
            // With more columns than pixels some cells have no area, and 0 >= 0 below would mark
            // them as moving.
            if (cell.empty()) continue;
            const double moving = cv::countNonZero(foreground_(cell));
            if (moving >= share_ * cell.area()) grid.cells[static_cast<size_t>(r) * cols_ + c] = 1;
        }
    return grid;
}
