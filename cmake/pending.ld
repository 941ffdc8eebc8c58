/* NURBS classes whose definitions are still to come. */
PROVIDE(_ZTI13VekNuTrimLoop = 0);
PROVIDE(_ZTI14VekNuTrimCurve = 0);
PROVIDE(_ZTI15VekNuStepTCurve = 0);
PROVIDE(_ZTV15VekNuStepTCurve = 0);
