// The sink to which the tessellator reports every problem, and the codes that it reports.
//
// An error raises the abort flag, which each stage tests before it goes on. A recovery right after
// the error lowers it again: the input has been mended, and the report stands as a warning.
#pragma once

enum class Vek_nu_error_enum {
  Internal = 0,

  SurfOrderTooLow = 1,
  SurfTooFewPoints = 2,
  SurfKnotCount = 3,
  SurfKnotSequence = 4,  // knots that decrease or give no piece
  SurfWeight = 5,

  CurveOrderTooLow = 6,
  CurveTooFewPoints = 7,
  CurveKnotCount = 8,
  CurveKnotSequence = 9,
  CurveRange = 10,
  CurveWeight = 11,
  CurveRatOrderTooHigh = 12,
  CurveOrderTooHigh = 13,

  SurfRatOrderTooHigh = 14,
  SurfOrderTooHigh = 15,  // also an order too high for trimming

  FlatHint = 16,
  SphereHint = 17,
  CylinderHint = 18,
  ConeHint = 19,

  CurveApproxOrder = 20,  // an order too high for the chosen approximation
  SurfApproxOrder = 21,

  TrimOrderTooLow = 22,
  TrimTooFewPoints = 23,
  TrimKnotCount = 24,
  TrimKnotSequence = 25,
  TrimKnotMultiplicity = 26,
  TrimRange = 27,
  TrimWeight = 28,
  TrimRatOrderTooHigh = 29,
  TrimOrderTooHigh = 30,
  TrimOutsideSquare = 31,
  TrimCurvesApart = 32,
  TrimLoopStates = 33,
  TrimLoopsCross = 34,
  TrimmingFailed = 35,
  TrimApproxOrder = 36,
};

enum class Vek_nu_warning_enum {
  CurveApprox = 0,
  SurfApprox = 1,
  TrimApprox = 2,
  HintDropped = 3,
  Weights = 4,
  TrimPointClamped = 5,
  TrimLoopStates = 6,
  TrimmingDropped = 8,
  TrimCurvesJoined = 9,
};

enum class Vek_nu_panic_enum { OutOfMemory = 0, Inconsistency = 1 };

class VekNuError {
 public:
  enum class Status { Clear = 0, Warning = 1, Error = 2 };

  virtual ~VekNuError();

  // Forgets the problems of the previous primitive.
  virtual void init_tessellation();

  virtual void error(Vek_nu_error_enum code, const char* function, const char* message = nullptr,
                     const char* text3 = nullptr, const char* text4 = nullptr,
                     const char* text5 = nullptr) = 0;
  virtual void recover(Vek_nu_warning_enum warning) = 0;
  virtual void panic(Vek_nu_panic_enum code, const char* function, const char* message = nullptr,
                     const char* text3 = nullptr, const char* text4 = nullptr,
                     const char* text5 = nullptr) = 0;

  // Switches only the reports: bad input stops a primitive whether or not anyone hears of it.
  bool enabled = true;
  bool abort_flag = false;
  Status status = Status::Clear;

 protected:
  // The bookkeeping, which an implementation does whether it is enabled or not.
  void error_handler(Vek_nu_error_enum code);
  void recover_handler(Vek_nu_warning_enum warning);
  void panic_handler(Vek_nu_panic_enum code);
};
